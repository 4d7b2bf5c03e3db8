#pragma once
// Pictures of a file's specimens without a window: each specimen small in a
// grid, or all of them aligned over each other with the consensus and the
// outliers marked. A picture is a scene of dots, lines, rings and texts in
// picture units (y downwards); the SVG writer draws it as it is, and a
// window can paint the same marks and find the landmark under a click from
// the specimen and landmark numbers they carry.

#include "model/run_context.h"
#include "model/shape_outliers.h"
#include "model/specimen_shapes.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace marlix {

class TextWriter;

/// What a mark shows; colours and sizes follow from it.
enum class PlotInk {
    Frame,            // a grid cell's border
    Title,            // the picture's heading
    Caption,          // a grid cell's specimen number and name
    Note,             // legend lines, "no landmarks"
    Landmark,         // a specimen's landmark (grid)
    LandmarkNumber,   // its number
    Link,             // a link between two landmarks (grid)
    Cloud,            // a landmark of an aligned specimen (overlay)
    Consensus,        // a consensus landmark
    ConsensusLink,    // a link of the consensus
    ConsensusNumber,  // the number of a consensus landmark
    Outlier,          // a landmark of a specimen far from the others
    OutlierLink,      // a link of such a specimen
    Misplaced,        // ring around a landmark far from its consensus position
    Swapped,          // ring around a landmark of a swapped pair
};

/// How an ink looks: colours as "#rrggbb" ("" for none), widths and sizes in
/// picture units. The SVG's style sheet says the same.
struct PlotInkStyle {
    const char* fill = "";
    const char* stroke = "";
    double strokeWidth = 0;
    double opacity = 1;  // of the stroke
    bool roundCap = false;
    double radius = 2;    // Dot, Ring
    double fontSize = 0;  // Text
    bool bold = false;
};

PlotInkStyle InkStyle(PlotInk ink);

struct PlotMark {
    enum class Kind { Dot, Line, Ring, Text };
    Kind kind = Kind::Dot;
    PlotInk ink = PlotInk::Landmark;
    double x = 0;
    double y = 0;
    double x2 = 0;  // Line: the other end
    double y2 = 0;
    std::string text;         // Text (UTF-8 or single-byte; the writer makes it valid)
    bool centred = false;     // Text: x is its middle, else its start
    long long specimen = 0;   // 1-based number in the file of the specimen marked; 0 for none
    int landmark = 0;         // 1-based landmark number of a Dot, Ring or LandmarkNumber; 0 for none
};

struct PlotScene {
    double width = 0;
    double height = 0;
    std::string title;
    std::vector<PlotMark> marks;  // in drawing order: later marks cover earlier ones
};

/// Pairs of 1-based landmark numbers to join with a line.
using PlotLinks = std::vector<std::vector<int>>;

/// Each shape in a cell of its own, in the order given, ten to a row, with
/// its number and name above it and its landmark numbers beside its
/// landmarks; links that name landmarks a shape lacks are not drawn for it.
/// 3-D shapes are drawn as seen along z. `heading` is the picture's title.
PlotScene GridScene(const std::vector<SpecimenShape>& shapes, const PlotLinks& links, const std::string& heading);

/// Drawing limits of the overlay.
struct OverlayLimits {
    /// At most this many specimens without findings are drawn, evenly spread
    /// through the file; specimens with findings are always drawn.
    std::size_t drawnSpecimens = 2000;
    /// At most this many legend lines name findings and left-out specimens.
    std::size_t legendLines = 30;
};

/// The aligned configurations of `set` over each other (2-D as aligned; 3-D
/// on the consensus' principal plane), the consensus in bold with its links
/// and landmark numbers, the specimens of `outliers` in colour (far ones
/// whole, misplaced and swapped landmarks ringed), and a legend naming the
/// findings and the shapes left out.
PlotScene OverlayScene(const std::vector<SpecimenShape>& shapes, const ShapeSet& set, const ProcrustesFit& fit,
                       const OutlierReport& outliers, const PlotLinks& links, const std::string& heading,
                       const OverlayLimits& limits = {});

/// Writes `scene` as an SVG 1.1 document (viewBox in picture units, real
/// text, XML specials escaped; bytes that are not UTF-8 are taken as
/// Latin-1). Write failures raise FileError.
void WriteSvgScene(TextWriter& file, const PlotScene& scene);

/// `text` as XML character data: valid UTF-8 kept, any other byte taken as
/// Latin-1, & < > " ' escaped, control characters but tab dropped.
std::string XmlText(std::string_view text);

struct PlotOptions {
    enum class Layout { Grid, Overlay };
    Layout layout = Layout::Grid;
    /// A links file (two-column QMX matrix of landmark numbers); empty for none.
    std::string linksFile;
    /// 1-based specimen numbers to draw, in any order (each once, drawn in
    /// file order); empty for all.
    std::vector<int> specimens;
    /// The grid's page (1-based) and its size.
    int page = 1;
    int perPage = 100;
    OverlayLimits overlay{};

    bool operator==(const PlotOptions&) const = default;
};

/// The most specimens a grid page shows.
constexpr int kMaxPerPage = 1000;

/// What a plot drew, for the command's listing.
struct PlotSummary {
    long long specimens = 0;  // in the file
    long long drawn = 0;
    int page = 1;
    int pages = 1;
    /// "specimen 12 (W-12): 13 landmarks, the first specimen has 14" (overlay only).
    std::vector<std::string> leftOut;
};

/// Reads the specimens of `input` (LMK for an ".lmk" name, QMX landmark data
/// otherwise) that `wanted` accepts by their 1-based number, in file order,
/// and returns how many the file has. Raises the reader's errors.
long long ReadPlotShapes(const RunContext& run, const std::string& input,
                         const std::function<bool(long long)>& wanted, std::vector<SpecimenShape>& shapes);

/// A picture and what it drew; the overlay's consensus besides (landmark by
/// landmark, `dims` numbers each), for naming a consensus landmark.
struct SpecimenPlot {
    PlotScene scene;
    PlotSummary summary;
    std::vector<double> consensus;
    int dims = 0;
};

/// Draws the specimens `options` choose out of `shapes`, which hold at least
/// those (in file order, as ReadPlotShapes gives them) of the file `input`
/// of `count` specimens. Raises the errors of RunPlot but the reader's.
SpecimenPlot DrawSpecimens(const RunContext& run, const std::vector<SpecimenShape>& shapes, long long count,
                           const std::string& input, const PlotOptions& options);

/// Writes `scene` as SVG to `output`, replacing it only when all was written.
void WritePlotSvg(const RunContext& run, const PlotScene& scene, const std::string& output);

/// Raises ElmkException when `output`'s extension asks for another form
/// than SVG (.png, .pdf, .jpg and the like): the picture is SVG whatever
/// the name.
void CheckPlotOutputName(const std::string& output);

/// Reads `input` (LMK for an ".lmk" name, QMX landmark data otherwise),
/// draws the chosen specimens in `options.layout` and writes the SVG to
/// `output`, replacing it only when all was written. Raises the reader's
/// errors, the links file's, "Specimen N is not in the file (it has M
/// specimens)." and "Page P is past the last page, M." (ElmkException),
/// those of CheckPlotOutputName before anything is read;
/// `input` and `output` naming one file raises "Input and output files are
/// the same.".
PlotSummary RunPlot(const RunContext& run, const std::string& input, const std::string& output,
                    const PlotOptions& options);

}  // namespace marlix
