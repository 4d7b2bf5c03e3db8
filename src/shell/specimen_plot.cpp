/*
 * Turns the specimens of a landmark file into a picture, either as pages of small cells or as one
 * overlay of aligned shapes, and writes it as SVG. RunPlot checks the names, lets Selection decide
 * which specimen numbers ReadPlotShapes keeps, and passes the shapes to DrawSpecimens, which
 * builds a PlotScene through GridScene or OverlayScene. A scene is a flat list of marks in
 * painting order, so later marks cover earlier ones. Each mark carries an ink, whose look comes
 * from InkStyle, or from the matching class in kStyle when WriteSvgScene writes it. Specimen and
 * landmark numbers count from 1 in marks and texts, while the arrays count from 0.
 */
#include "shell/specimen_plot.h"

#include "formats/landmark_file.h"
#include "formats/lmk_file.h"
#include "formats/text_reader.h"
#include "formats/text_writer.h"
#include "model/file_names.h"
#include "model/file_paths.h"
#include "model/lmkcnst.h"
#include "model/specimen.h"
#include "model/text_helpers.h"
#include "operations/landmarkInput.h"
#include "operations/segments.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <unordered_set>

namespace marlix {

namespace {

constexpr double kMargin = 10;
constexpr double kHeading = 30;
constexpr double kLegendLine = 15;

// Grid cells.
constexpr int kColumns = 10;
// Ten columns give a page of 2 * 10 + 10 * 150 = 1520 units. Inside a cell the drawing box is 150
// - 24 = 126 wide and 165 - 16 - 12 = 137 high.
constexpr double kCellWidth = 150;
constexpr double kCellHeight = 165;
constexpr double kCaption = 16;
constexpr double kCellPad = 12;
// Counted in bytes, not characters, so a name with accents is cut after fewer visible letters.
constexpr std::size_t kCaptionChars = 21;

// The overlay's drawing area.
constexpr double kOverlaySide = 800;
constexpr double kOverlayPad = 24;

// The base of the other mark builders, which change the kind and add their own fields. Specimen 0
// and landmark 0 mean that the mark belongs to none, since real numbers start at 1.
PlotMark Dot(PlotInk ink, double x, double y, long long specimen = 0, int landmark = 0)
{
    PlotMark m;
    m.kind = PlotMark::Kind::Dot;
    m.ink = ink;
    m.x = x;
    m.y = y;
    m.specimen = specimen;
    m.landmark = landmark;
    return m;
}

PlotMark Line(PlotInk ink, double x1, double y1, double x2, double y2, long long specimen = 0)
{
    PlotMark m = Dot(ink, x1, y1, specimen);
    m.kind = PlotMark::Kind::Line;
    m.x2 = x2;
    m.y2 = y2;
    return m;
}

PlotMark Text(PlotInk ink, double x, double y, std::string text, bool centred = false, long long specimen = 0,
              int landmark = 0)
{
    PlotMark m = Dot(ink, x, y, specimen, landmark);
    m.kind = PlotMark::Kind::Text;
    m.text = std::move(text);
    m.centred = centred;
    return m;
}

/// Maps a box of data (y upwards) into a box of the picture (y downwards),
/// keeping the aspect and centring what does not fill it.
class Fit {
public:
    // The smaller of the two ratios wins, so the whole box fits. Data 10 wide and 5 high in a 126
    // by 137 box gets min(12.6, 27.4) = 12.6; it is then 63 high, and the spare 74 is split into
    // 37 above and 37 below.
    Fit(double xMin, double xMax, double yMin, double yMax, double left, double top, double width, double height)
    {
        const double xr = xMax - xMin, yr = yMax - yMin;
        scale_ = 1;
        // A side without extent sets no limit, which the infinite ratio expresses and which avoids
        // a division by zero. When both are zero the scale stays 1 and the single point lands in
        // the centre.
        if (xr > 0 || yr > 0)
            scale_ = std::min(xr > 0 ? width / xr : INFINITY, yr > 0 ? height / yr : INFINITY);
        left_ = left + (width - xr * scale_) / 2 - xMin * scale_;
        // The largest y belongs at the top of the picture, so this offset is built from yMax,
        // while left_ is built from xMin; y() then subtracts to turn the axis over.
        top_ = top + (height - yr * scale_) / 2 + yMax * scale_;
    }
    double x(double v) const { return left_ + v * scale_; }
    double y(double v) const { return top_ - v * scale_; }

private:
    double scale_ = 1;
    double left_ = 0;
    double top_ = 0;
};

// Gives "7" for a specimen without a name and "7  name" otherwise; a name longer than
// kCaptionChars bytes ends in an ellipsis.
std::string Caption(const SpecimenShape& s)
{
    std::string text = std::to_string(s.number);
    if (s.name.empty())
        return text;
    text += "  ";
    if (s.name.size() <= kCaptionChars)
        return text + s.name;
    // Cut at a character boundary of UTF-8 text.
    std::size_t cut = kCaptionChars - 1;
    // The byte at cut is the first one dropped. If it is a continuation byte its character began
    // earlier, so the cut moves back to the lead byte: a two-byte character at bytes 19 and 20
    // moves the cut from 20 to 19 and is dropped whole.
    while (cut > 0 && (static_cast<unsigned char>(s.name[cut]) & 0xC0) == 0x80)
        --cut;
    return text + s.name.substr(0, cut) + "\xE2\x80\xA6";
}

// Link ends count from 1, and callers subtract 1 to index coordinates, so this test must come
// before any such access. It is made per specimen because the links are read against the landmark
// count of the first one only.
bool LinkFits(const std::vector<int>& link, int landmarks)
{
    return link.size() == 2 && link[0] >= 1 && link[1] >= 1 && link[0] <= landmarks && link[1] <= landmarks;
}

// Writes one decimal at most and drops a trailing ".0": 12.34 becomes "12.3" and 5 becomes "5".
// std::to_chars ignores the locale, so the decimal sign stays a point, as SVG needs.
void AppendNumber(std::string& out, double v)
{
    char buf[32];
    const double r = std::round(v * 10) / 10;
    // A small negative value such as -0.04 rounds to negative zero, which would print as "-0";
    // comparing with 0 replaces it by plain zero.
    const auto res = std::to_chars(buf, buf + sizeof buf, r == 0 ? 0.0 : r, std::chars_format::fixed, 1);
    std::string_view s(buf, static_cast<std::size_t>(res.ptr - buf));
    if (s.size() > 2 && s.substr(s.size() - 2) == ".0")
        s.remove_suffix(2);
    out += s;
}

// The names must match the selectors in kStyle, or the marks fall back to the default SVG look.
// The return after the switch serves a value outside the enumerators.
const char* InkClass(PlotInk ink)
{
    switch (ink) {
    case PlotInk::Frame: return "frame";
    case PlotInk::Title: return "title";
    case PlotInk::Caption: return "caption";
    case PlotInk::Note: return "note";
    case PlotInk::Landmark: return "lm";
    case PlotInk::LandmarkNumber: return "lmno";
    case PlotInk::Link: return "link";
    case PlotInk::Cloud: return "cloud";
    case PlotInk::Consensus: return "cons";
    case PlotInk::ConsensusLink: return "conslink";
    case PlotInk::ConsensusNumber: return "consno";
    case PlotInk::Outlier: return "out";
    case PlotInk::OutlierLink: return "outlink";
    case PlotInk::Misplaced: return "misplaced";
    case PlotInk::Swapped: return "swapped";
    }
    return "note";
}

double Radius(PlotInk ink)
{
    return InkStyle(ink).radius;
}

// Repeats the colours, widths and font sizes of InkStyle, so a change belongs in both places. The
// fill:none of the cloud and ring classes matters because SVG fills shapes with black by default.
constexpr const char* kStyle =
    ".frame{fill:none;stroke:#bbb;stroke-width:1}"
    ".title{font:bold 14px sans-serif;fill:#000}"
    ".caption{font:10px sans-serif;fill:#000}"
    ".note{font:11px sans-serif;fill:#333}"
    ".lm{fill:#c00}"
    ".lmno{font:7px sans-serif;fill:#555}"
    ".link{stroke:#393;stroke-width:1}"
    ".cloud{fill:none;stroke:#8a8a8a;stroke-opacity:0.6;stroke-width:2.6;stroke-linecap:round}"
    ".cons{fill:#000}"
    ".conslink{stroke:#000;stroke-width:2.5;stroke-linecap:round}"
    ".consno{font:bold 11px sans-serif;fill:#000}"
    ".out{fill:#d00}"
    ".outlink{stroke:#d00;stroke-width:1}"
    ".misplaced{fill:none;stroke:#f70;stroke-width:2}"
    ".swapped{fill:none;stroke:#a0c;stroke-width:2}";

}  // namespace

// Appends the wanted specimens to shapes and returns the number of all specimens in the file,
// wanted or not, which DrawSpecimens needs for its range checks and page count. LMK files are
// taken one specimen at a time, so unwanted ones are never turned into shapes; other formats are
// loaded as a whole list first.
long long ReadPlotShapes(const RunContext& run, const std::string& input,
                         const std::function<bool(long long)>& wanted, std::vector<SpecimenShape>& shapes)
{
    ops::CheckCanOpen(input);
    const std::filesystem::path path = PathFromName(input);
    long long count = 0;
    if (IsLmkFileName(path)) {
        TextReader reader = OpenLandmarkInput(path, run.platform);
        std::string why;
        // Counting comes before the test, so the first specimen is number 1. An ID equal to the
        // position counted from 0, such as "0" for the first specimen, is taken as no ID, and the
        // image file name is used instead.
        const SpecimenSink take = [&](std::unique_ptr<TSpecimen> s) {
            ++count;
            if (!wanted(count))
                return;
            // The reader names a specimen without an ID after its position.
            std::string name(TrimBlanks(s->ID() != std::to_string(count - 1) ? s->ID() : ExtractFileName(s->ImageFn())));
            shapes.push_back(ShapeOf(*s, count, std::move(name)));
        };
        // A failed read throws with the reader's reason; shapes may then already hold the
        // specimens taken before the failure, so the caller must not use it.
        if (!ReadLmkFileEach(reader, take, run.format, &why))
            throw ElmkException(LmkNotReadMessage(path, why));
        return count;
    }
    const auto list = LoadLandmarkFile(path, run.format, run.platform);
    for (const TSpecimen& s : list->all()) {
        ++count;
        if (wanted(count))
            shapes.push_back(ShapeOf(s, count, std::string(TrimBlanks(s.ID()))));
    }
    return count;
}

namespace {

/// The principal plane of a 3-D consensus: two unit axes; 2-D keeps x and y.
void ViewAxes(const ProcrustesFit& fit, double axisX[3], double axisY[3])
{
    // For any dimension other than 3 the unit axes set here stay in force, and projecting leaves x
    // and y as they are.
    const int k = fit.aligned.dims;
    std::fill(axisX, axisX + 3, 0.0);
    std::fill(axisY, axisY + 3, 0.0);
    axisX[0] = 1;
    axisY[1] = 1;
    if (k != 3)
        return;
    // Sums of products over the landmarks, taken about the origin with no mean subtracted, so they
    // describe the spread about the centre only for a consensus centred there.
    double cov[9] = {};
    for (int j = 0; j < fit.aligned.landmarks; ++j)
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b)
                cov[a * 3 + b] += fit.consensus[static_cast<std::size_t>(j * 3 + a)] *
                                  fit.consensus[static_cast<std::size_t>(j * 3 + b)];
    double u[9], s[3], v[9];
    SingularValues3(cov, u, s, v);
    // v is read by columns: its first column becomes the horizontal axis and its second the
    // vertical one. This relies on the singular values coming largest first, so that the direction
    // left out is the one with the least spread.
    for (int a = 0; a < 3; ++a) {
        axisX[a] = v[a * 3 + 0];
        axisY[a] = v[a * 3 + 1];
    }
}

/// The specimens a plot draws: the chosen ones (sorted, each once) or all,
/// and of those the grid page's range.
struct Selection {
    // Page and page size are clamped before the range is computed, so page 0 acts as page 1. With
    // 20 per page, page 3 gives from = 40 and to = 60. The overlay ignores pages and takes the
    // whole range.
    explicit Selection(const PlotOptions& options)
        : chosen(options.specimens.begin(), options.specimens.end()),
          grid(options.layout == PlotOptions::Layout::Grid),
          perPage(std::clamp(options.perPage, 1, kMaxPerPage)),
          page(std::max(options.page, 1)),
          from(grid ? (page - 1) * perPage : 0),
          to(grid ? page * perPage : LLONG_MAX)
    {
        // std::unique removes only neighbouring duplicates, so the sort must come first.
        // DrawSpecimens also relies on the order when it takes front() and back() as the smallest
        // and largest number.
        std::sort(chosen.begin(), chosen.end());
        chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
        // Here the range counts positions in chosen, not specimen numbers. Chosen 5, 9 and 12 with
        // two per page put only 12 on page 2, and a page past the end leaves wanted empty.
        if (!chosen.empty())
            for (long long q = from; q < to && q < static_cast<long long>(chosen.size()); ++q)
                wanted.insert(chosen[static_cast<std::size_t>(q)]);
    }
    bool drawn(long long number) const
    {
        // Without a choice the range applies to the specimen numbers themselves; as these start at
        // 1, from is exclusive and to inclusive, so 40 and 60 draw 41 to 60.
        return chosen.empty() ? number > from && number <= to : wanted.count(number) > 0;
    }

    // Members are initialised in the order declared here, and from and to are computed from grid,
    // page and perPage, so those must stay above them.
    std::vector<long long> chosen;
    bool grid;
    long long perPage;
    long long page;
    long long from;  // the page's range among the chosen specimens (all when none are chosen)
    long long to;
    std::unordered_set<long long> wanted;
};

}  // namespace

// Fields that an ink does not set keep the defaults of PlotInkStyle. The values are repeated in
// kStyle for the SVG, except the radius, which the writer takes from here.
PlotInkStyle InkStyle(PlotInk ink)
{
    PlotInkStyle st;
    const auto text = [&st](const char* colour, double size, bool bold = false) {
        st.fill = colour;
        st.fontSize = size;
        st.bold = bold;
    };
    const auto stroke = [&st](const char* colour, double width, bool round = false) {
        st.stroke = colour;
        st.strokeWidth = width;
        st.roundCap = round;
    };
    switch (ink) {
    case PlotInk::Frame: stroke("#bbb", 1); break;
    case PlotInk::Title: text("#000", 14, true); break;
    case PlotInk::Caption: text("#000", 10); break;
    case PlotInk::Note: text("#333", 11); break;
    case PlotInk::Landmark: st.fill = "#c00", st.radius = 2.5; break;
    case PlotInk::LandmarkNumber: text("#555", 7); break;
    case PlotInk::Link: stroke("#393", 1); break;
    // The radius is half the stroke width, so a cloud dot has the same size whether it is drawn as
    // a circle or as the round cap of an empty line.
    case PlotInk::Cloud: stroke("#8a8a8a", 2.6, true), st.opacity = 0.6, st.radius = 1.3; break;
    case PlotInk::Consensus: st.fill = "#000", st.radius = 3.5; break;
    case PlotInk::ConsensusLink: stroke("#000", 2.5, true); break;
    case PlotInk::ConsensusNumber: text("#000", 11, true); break;
    case PlotInk::Outlier: st.fill = "#d00", st.radius = 2.2; break;
    case PlotInk::OutlierLink: stroke("#d00", 1); break;
    case PlotInk::Misplaced: stroke("#f70", 2), st.radius = 7; break;
    case PlotInk::Swapped: stroke("#a0c", 2), st.radius = 7; break;
    }
    return st;
}

// Draws every shape it is given, in order; choosing the page is left to the caller. Without shapes
// the picture still has room for one empty cell.
PlotScene GridScene(const std::vector<SpecimenShape>& shapes, const PlotLinks& links, const std::string& heading)
{
    PlotScene scene;
    scene.title = heading;
    const int columns = std::clamp(static_cast<int>(shapes.size()), 1, kColumns);
    // Rounds up to whole rows: 23 shapes need (23 + 9) / 10 = 3 rows, which makes the picture 30 +
    // 10 + 3 * 165 = 535 high.
    const int rows = std::max(1, (static_cast<int>(shapes.size()) + kColumns - 1) / kColumns);
    scene.width = 2 * kMargin + columns * kCellWidth;
    scene.height = kHeading + kMargin + rows * kCellHeight;
    scene.marks.push_back(Text(PlotInk::Title, kMargin, 20, heading));
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const SpecimenShape& s = shapes[i];
        // Cells fill row by row. Shape index 12 goes to column 2 of row 1, so left = 10 + 2 * 150
        // = 310 and top = 30 + 165 = 195.
        const double left = kMargin + static_cast<double>(i % kColumns) * kCellWidth;
        const double top = kHeading + static_cast<double>(i / kColumns) * kCellHeight;
        const double right = left + kCellWidth, bottom = top + kCellHeight;
        scene.marks.push_back(Line(PlotInk::Frame, left, top, right, top));
        scene.marks.push_back(Line(PlotInk::Frame, right, top, right, bottom));
        scene.marks.push_back(Line(PlotInk::Frame, right, bottom, left, bottom));
        scene.marks.push_back(Line(PlotInk::Frame, left, bottom, left, top));
        scene.marks.push_back(Text(PlotInk::Caption, left + 4, top + 12, Caption(s), false, s.number));
        const int p = s.landmarkCount();
        if (p == 0) {
            scene.marks.push_back(Text(PlotInk::Note, left + kCellWidth / 2, top + kCellHeight / 2, "no landmarks", true,
                                       s.number));
            continue;
        }
        // The limits start reversed, so the first finite point sets all four of them, and limits
        // still reversed after the loop show that there was none.
        double xMin = INFINITY, xMax = -INFINITY, yMin = INFINITY, yMax = -INFINITY;
        for (int j = 0; j < p; ++j) {
            const double x = s.coords[static_cast<std::size_t>(j * s.dims)];
            const double y = s.coords[static_cast<std::size_t>(j * s.dims + 1)];
            // An infinite coordinate would stretch the box without end and leave no usable scale
            // for the other landmarks.
            if (!std::isfinite(x) || !std::isfinite(y))
                continue;
            xMin = std::min(xMin, x), xMax = std::max(xMax, x), yMin = std::min(yMin, y), yMax = std::max(yMax, y);
        }
        // No landmark had two finite coordinates, so there is nothing to fit; the cell keeps its
        // frame and caption.
        if (!(xMin <= xMax))
            continue;
        const Fit fit(xMin, xMax, yMin, yMax, left + kCellPad, top + kCaption + kCellPad / 2, kCellWidth - 2 * kCellPad,
                      kCellHeight - kCaption - kCellPad);
        const auto px = [&](int j) { return fit.x(s.coords[static_cast<std::size_t>(j * s.dims)]); };
        const auto py = [&](int j) { return fit.y(s.coords[static_cast<std::size_t>(j * s.dims + 1)]); };
        for (const std::vector<int>& link : links)
            if (LinkFits(link, p))
                scene.marks.push_back(
                    Line(PlotInk::Link, px(link[0] - 1), py(link[0] - 1), px(link[1] - 1), py(link[1] - 1), s.number));
        // Links, dots and numbers go in separate loops, so that dots cover the link ends and
        // numbers cover both. It also keeps marks of one ink together, which WriteSvgScene turns
        // into one group per run.
        for (int j = 0; j < p; ++j)
            scene.marks.push_back(Dot(PlotInk::Landmark, px(j), py(j), s.number, j + 1));
        for (int j = 0; j < p; ++j)
            scene.marks.push_back(
                Text(PlotInk::LandmarkNumber, px(j) + 3, py(j) - 3, std::to_string(j + 1), false, s.number, j + 1));
    }
    return scene;
}

// Configurations, the aligned shapes, are indexed from 0 to n - 1, and set.shapes leads from such
// an index to the entry in shapes that holds the number and name. The legend is composed before
// anything is drawn because its length decides the height of the picture.
PlotScene OverlayScene(const std::vector<SpecimenShape>& shapes, const ShapeSet& set, const ProcrustesFit& fit,
                       const OutlierReport& outliers, const PlotLinks& links, const std::string& heading,
                       const OverlayLimits& limits)
{
    PlotScene scene;
    scene.title = heading;
    const std::size_t n = fit.aligned.count();
    const int p = fit.aligned.landmarks;
    const int k = fit.aligned.dims;
    double ax[3], ay[3];
    ViewAxes(fit, ax, ay);
    // The third coordinate is read only for 3-D data; in 2-D, q[2] would belong to the next
    // landmark or lie past the end.
    const auto projectX = [&](const double* q) { return q[0] * ax[0] + q[1] * ax[1] + (k == 3 ? q[2] * ax[2] : 0); };
    const auto projectY = [&](const double* q) { return q[0] * ay[0] + q[1] * ay[1] + (k == 3 ? q[2] * ay[2] : 0); };

    // Which specimens are drawn: every one with a finding, the others evenly spread.
    std::vector<const SpecimenOutliers*> finding(n, nullptr);
    for (const SpecimenOutliers& f : outliers.specimens)
        finding[f.configuration] = &f;
    // The subtraction is unsigned and relies on each configuration having at most one entry among
    // the findings.
    const std::size_t ordinary = n - outliers.specimens.size();
    // Rounded up so that the limit holds: 1000 ordinary specimens with a limit of 300 give a step
    // of 4 and 250 drawn, whereas a step of 3 would draw 334. A limit of 0 draws no ordinary
    // specimen at all.
    const std::size_t step = ordinary > limits.drawnSpecimens && limits.drawnSpecimens > 0
                                 ? (ordinary + limits.drawnSpecimens - 1) / limits.drawnSpecimens
                                 : 1;
    std::vector<std::size_t> drawn;
    std::size_t seen = 0;
    // seen advances only for specimens without a finding, because the test before it ends the
    // condition early; the spacing is therefore even among the ordinary ones.
    for (std::size_t s = 0; s < n; ++s)
        if (!finding[s] && seen++ % step == 0 && limits.drawnSpecimens > 0)
            drawn.push_back(s);

    double xMin = INFINITY, xMax = -INFINITY, yMin = INFINITY, yMax = -INFINITY;
    const auto widen = [&](const double* q) {
        const double x = projectX(q), y = projectY(q);
        xMin = std::min(xMin, x), xMax = std::max(xMax, x), yMin = std::min(yMin, y), yMax = std::max(yMax, y);
    };
    for (int j = 0; j < p; ++j)
        widen(fit.consensus.data() + j * k);
    for (const std::size_t s : drawn)
        for (int j = 0; j < p; ++j)
            widen(fit.aligned.configuration(s) + j * k);
    // Specimens with findings are not in drawn, so they must widen the box here, or their marks
    // could fall outside the picture.
    for (const SpecimenOutliers& f : outliers.specimens)
        for (int j = 0; j < p; ++j)
            widen(fit.aligned.configuration(f.configuration) + j * k);

    double width = kOverlaySide, height = kOverlaySide;
    if (p > 0 && xMax > xMin && yMax > yMin) {
        const double aspect = (yMax - yMin) / (xMax - xMin);
        // The height follows the shape of the data within limits of about 267 and 1000 units: data
        // twice as wide as high gives 400. Data without extent in either direction keeps the
        // square set above.
        height = std::clamp(kOverlaySide * aspect, kOverlaySide / 3, kOverlaySide * 1.25);
    }
    std::vector<std::string> legend;
    for (const SpecimenOutliers& f : outliers.specimens) {
        const SpecimenShape& shape = shapes[set.shapes[f.configuration]];
        std::string who = fmt::format("specimen {}", shape.number);
        if (!shape.name.empty())
            who += " (" + shape.name + ")";
        // One line at most for the shape as a whole, with mirrored taking precedence over far;
        // each swap and each misplaced landmark adds a line of its own below.
        if (f.looksMirrored)
            legend.push_back(who + ": looks mirrored");
        else if (f.isFar)
            legend.push_back(who + ": far from the other specimens");
        for (const LandmarkSwap& w : f.swaps)
            legend.push_back(fmt::format("{}: landmarks {} and {} look swapped", who, w.firstIndex + 1, w.secondIndex + 1));
        for (const LandmarkOutlier& l : f.landmarks)
            legend.push_back(fmt::format("{}: landmark {} is far from its consensus position", who, l.landmarkIndex + 1));
    }
    // Unlike the findings, l.shape indexes shapes directly, since a shape left out has no
    // configuration.
    for (const LeftOutShape& l : set.leftOut) {
        const SpecimenShape& shape = shapes[l.shape];
        legend.push_back(fmt::format("specimen {}{}: left out, {}", shape.number,
                                     shape.name.empty() ? std::string() : " (" + shape.name + ")", l.reason));
    }
    const std::size_t shownLegend = std::min(legend.size(), limits.legendLines);
    // Counts the lines shown, one for "and ... more" if some are cut, and one for the summary.
    // With 30 entries and a limit of 20 that is 22 rows, or 330 units. The text written at the end
    // must use the same number of rows.
    const std::size_t legendRows = shownLegend + (legend.size() > shownLegend ? 1 : 0) + 1;
    scene.width = width + 2 * kMargin;
    scene.height = kHeading + height + kMargin + static_cast<double>(legendRows) * kLegendLine + kMargin;
    scene.marks.push_back(Text(PlotInk::Title, kMargin, 20, heading));
    // Without landmarks the box still has its infinite start values, which Fit cannot map, so the
    // scene ends here with a note.
    if (p == 0 || n == 0) {
        scene.marks.push_back(Text(PlotInk::Note, scene.width / 2, kHeading + height / 2, "nothing to align", true));
        return scene;
    }
    const Fit map(xMin, xMax, yMin, yMax, kMargin + kOverlayPad, kHeading + kOverlayPad, width - 2 * kOverlayPad,
                  height - 2 * kOverlayPad);
    const auto px = [&](const double* q) { return map.x(projectX(q)); };
    const auto py = [&](const double* q) { return map.y(projectY(q)); };

    // The cloud: a dot per landmark, once per half unit of the picture
    // (dots on one spot look like one dot).
    std::unordered_set<std::uint64_t> taken;
    for (const std::size_t s : drawn) {
        const double* c = fit.aligned.configuration(s);
        const long long number = shapes[set.shapes[s]].number;
        for (int j = 0; j < p; ++j) {
            const double x = px(c + j * k), y = py(c + j * k);
            // Doubling before rounding makes the half-unit grid: x = 100.1 and x = 100.2 both give
            // 200. The masks keep the low 32 bits, so a negative y cannot spill into the half that
            // holds x.
            const auto key = (static_cast<std::uint64_t>(std::lround(x * 2) & 0xFFFFFFFF) << 32) |
                             static_cast<std::uint64_t>(std::lround(y * 2) & 0xFFFFFFFF);
            // The set spans all drawn specimens, so the first dot on a spot stays and carries its
            // specimen's number; later ones there are dropped.
            if (taken.insert(key).second)
                scene.marks.push_back(Dot(PlotInk::Cloud, x, y, number, j + 1));
        }
    }
    const double* cons = fit.consensus.data();
    // Painted after the cloud, so that the consensus stays visible on top of it. Its marks carry
    // specimen 0, as they belong to no single specimen.
    for (const std::vector<int>& link : links)
        if (LinkFits(link, p))
            scene.marks.push_back(Line(PlotInk::ConsensusLink, px(cons + (link[0] - 1) * k), py(cons + (link[0] - 1) * k),
                                       px(cons + (link[1] - 1) * k), py(cons + (link[1] - 1) * k)));
    for (int j = 0; j < p; ++j)
        scene.marks.push_back(Dot(PlotInk::Consensus, px(cons + j * k), py(cons + j * k), 0, j + 1));
    for (const SpecimenOutliers& f : outliers.specimens) {
        const double* c = fit.aligned.configuration(f.configuration);
        const long long number = shapes[set.shapes[f.configuration]].number;
        // Only a far specimen is drawn whole. For the others with findings, just the landmarks
        // concerned are marked below.
        if (f.isFar) {
            for (const std::vector<int>& link : links)
                if (LinkFits(link, p))
                    scene.marks.push_back(Line(PlotInk::OutlierLink, px(c + (link[0] - 1) * k), py(c + (link[0] - 1) * k),
                                               px(c + (link[1] - 1) * k), py(c + (link[1] - 1) * k), number));
            for (int j = 0; j < p; ++j)
                scene.marks.push_back(Dot(PlotInk::Outlier, px(c + j * k), py(c + j * k), number, j + 1));
        }
        // Marks one landmark with a line from its consensus position, a ring at its actual place
        // and a dot inside the ring. Starting from Dot gives the ring its position and numbers,
        // and its radius comes from the ink.
        const auto ring = [&](PlotInk ink, int j) {
            PlotMark m = Dot(ink, px(c + j * k), py(c + j * k), number, j + 1);
            m.kind = PlotMark::Kind::Ring;
            scene.marks.push_back(Line(ink, px(cons + j * k), py(cons + j * k), m.x, m.y, number));
            scene.marks.push_back(m);
            scene.marks.push_back(Dot(PlotInk::Outlier, m.x, m.y, number, j + 1));
        };
        for (const LandmarkSwap& w : f.swaps) {
            ring(PlotInk::Swapped, w.firstIndex);
            ring(PlotInk::Swapped, w.secondIndex);
        }
        for (const LandmarkOutlier& l : f.landmarks)
            ring(PlotInk::Misplaced, l.landmarkIndex);
    }
    // Numbers come last so that no cloud, link or ring covers them.
    for (int j = 0; j < p; ++j)
        scene.marks.push_back(Text(PlotInk::ConsensusNumber, px(cons + j * k) + 5, py(cons + j * k) - 5,
                                   std::to_string(j + 1), false, 0, j + 1));

    // SVG places text by its baseline, so the first row starts a further 11 units below the
    // margin; each later row adds kLegendLine.
    double y = kHeading + height + kMargin + 11;
    std::string summary = fmt::format("{} specimens aligned", n);
    // Said only when thinning left some out. With 1000 ordinary specimens, 5 with findings and a
    // step of 4, it reads "255 drawn (one in 4 and each with a finding)".
    if (drawn.size() + outliers.specimens.size() < n)
        summary += fmt::format(", {} drawn (one in {} and each with a finding)",
                               drawn.size() + outliers.specimens.size(), step);
    summary += outliers.judged ? fmt::format("; {} with findings", outliers.specimens.size())
                               : "; too few to look for outliers";
    if (k == 3)
        summary += "; seen on the plane in which the consensus spreads most";
    scene.marks.push_back(Text(PlotInk::Note, kMargin, y, summary));
    for (std::size_t i = 0; i < shownLegend; ++i) {
        y += kLegendLine;
        scene.marks.push_back(Text(PlotInk::Note, kMargin, y, legend[i]));
    }
    if (legend.size() > shownLegend) {
        y += kLegendLine;
        scene.marks.push_back(Text(PlotInk::Note, kMargin, y, fmt::format("and {} more", legend.size() - shownLegend)));
    }
    return scene;
}

// Makes any byte string fit for XML text or a quoted attribute. Input is read as UTF-8, and each
// byte that does not belong to an accepted sequence is taken as Latin-1, so names in either
// encoding come out as UTF-8.
std::string XmlText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // Latin-1 codes equal the first 256 Unicode code points, so two UTF-8 bytes are enough: 0xE9
    // becomes 0xC3 0xA9.
    const auto latin1 = [&out](unsigned char c) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default:
                // XML 1.0 forbids most control characters even when escaped, so they are dropped.
                // Line breaks go too, which keeps the text on one line.
                if (c >= 0x20 || c == '\t')
                    out += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        // A well-formed UTF-8 sequence of a character XML allows, or Latin-1.
        const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
        std::uint32_t code = length == 4 ? c & 0x07u : length == 3 ? c & 0x0Fu : c & 0x1Fu;
        bool ok = length > 0 && i + length <= text.size();
        // Each continuation byte adds six bits to the code; the loop ends at the first byte that
        // is not one. The length check above keeps it inside the text.
        for (std::size_t q = 1; ok && q < length; ++q) {
            const auto t = static_cast<unsigned char>(text[i + q]);
            ok = (t & 0xC0) == 0x80;
            code = (code << 6) | (t & 0x3Fu);
        }
        // Turns down codes written with more bytes than needed, codes above the Unicode range,
        // surrogates, and the two values that XML 1.0 excludes.
        ok = ok && !(length == 3 && code < 0x800) && !(length == 4 && (code < 0x10000 || code > 0x10FFFF)) &&
             !(code >= 0xD800 && code <= 0xDFFF) && code != 0xFFFE && code != 0xFFFF;
        if (ok) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            // Only one byte is converted before decoding starts again, so a valid character right
            // after a stray byte is still recognised.
            latin1(c);
            ++i;
        }
    }
    return out;
}

// Walks the marks in runs of equal kind and ink and gives each run one element that carries the
// class, instead of repeating it on every mark. Marks are never reordered, since their order
// decides what covers what.
void WriteSvgScene(TextWriter& file, const PlotScene& scene)
{
    std::string line;
    // Appends to the shared line buffer, so each use must fall between the pieces of text it
    // belongs to.
    const auto number = [&line](double v) { AppendNumber(line, v); };
    file.writeLine(R"(<?xml version="1.0" encoding="UTF-8"?>)");
    line = R"(<svg xmlns="http://www.w3.org/2000/svg" version="1.1" width=")";
    number(scene.width);
    line += R"(" height=")";
    number(scene.height);
    line += R"(" viewBox="0 0 )";
    number(scene.width);
    line += ' ';
    number(scene.height);
    line += R"(">)";
    file.writeLine(line);
    file.writeLine("<title>" + XmlText(scene.title) + "</title>");
    file.writeLine(std::string("<style>") + kStyle + "</style>");
    file.writeLine(R"(<rect width="100%" height="100%" fill="#fff"/>)");
    std::size_t i = 0;
    while (i < scene.marks.size()) {
        const PlotMark& first = scene.marks[i];
        std::size_t end = i;
        while (end < scene.marks.size() && scene.marks[end].kind == first.kind && scene.marks[end].ink == first.ink)
            ++end;
        const char* cls = InkClass(first.ink);
        // The mark at 12.34, 5 becomes "M12.3 5h0" in the path, far shorter than a circle element.
        // The stroke width and round cap of the cloud class give the dot its size.
        if (first.kind == PlotMark::Kind::Dot && first.ink == PlotInk::Cloud) {
            // Many small dots: round caps of empty segments in one path.
            line = fmt::format(R"(<path class="{}" d=")", cls);
            for (std::size_t q = i; q < end; ++q) {
                line += 'M';
                number(scene.marks[q].x);
                line += ' ';
                number(scene.marks[q].y);
                line += "h0";
                // Long paths are handed over in pieces, so the buffer does not grow with the
                // number of dots.
                if (line.size() > 4000) {
                    file.write(line);
                    line.clear();
                }
            }
            line += R"("/>)";
            file.writeLine(line);
            i = end;
            continue;
        }
        file.writeLine(fmt::format(R"(<g class="{}">)", cls));
        for (; i < end; ++i) {
            const PlotMark& m = scene.marks[i];
            line.clear();
            const auto attribute = [&](const char* name, double value) {
                line += ' ';
                line += name;
                line += "=\"";
                number(value);
                line += '"';
            };
            switch (m.kind) {
            case PlotMark::Kind::Dot:
            case PlotMark::Kind::Ring:
                line += "<circle";
                attribute("cx", m.x);
                attribute("cy", m.y);
                // Set as an attribute because the classes in kStyle hold no radius.
                attribute("r", Radius(m.ink));
                line += "/>";
                break;
            case PlotMark::Kind::Line:
                line += "<line";
                attribute("x1", m.x);
                attribute("y1", m.y);
                attribute("x2", m.x2);
                attribute("y2", m.y2);
                line += "/>";
                break;
            case PlotMark::Kind::Text:
                line += "<text";
                attribute("x", m.x);
                attribute("y", m.y);
                line += m.centred ? R"( text-anchor="middle">)" : ">";
                line += XmlText(m.text);
                line += "</text>";
                break;
            }
            file.writeLine(line);
        }
        file.writeLine("</g>");
    }
    file.writeLine("</svg>");
}

// Expects count to be the number of specimens in the whole file, while shapes may hold all of them
// or only those already picked. The selection is applied again here, so both give the same
// picture. Numbers outside the file and pages past the end throw before any drawing.
SpecimenPlot DrawSpecimens(const RunContext& run, const std::vector<SpecimenShape>& shapes, long long count,
                           const std::string& input, const PlotOptions& options)
{
    const Selection pick(options);
    const std::vector<long long>& chosen = pick.chosen;
    // The list is sorted, so testing its last and first entries covers the rest.
    if (!chosen.empty() && chosen.back() > count)
        throw ElmkException(fmt::format("Specimen {} is not in the file (it has {} specimens).", chosen.back(), count));
    if (!chosen.empty() && chosen.front() < 1)
        throw ElmkException(fmt::format("Specimen {} is not in the file (it has {} specimens).", chosen.front(), count));
    const bool grid = pick.grid;
    const long long total = chosen.empty() ? count : static_cast<long long>(chosen.size());
    SpecimenPlot plot;
    PlotSummary& summary = plot.summary;
    summary.specimens = count;
    // Rounded up, and never below 1: 45 specimens at 20 per page make 3 pages, and an empty file
    // still has one.
    summary.pages = grid ? static_cast<int>(std::max(1LL, (total + pick.perPage - 1) / pick.perPage)) : 1;
    summary.page = grid ? static_cast<int>(pick.page) : 1;
    if (grid && pick.page > summary.pages)
        throw ElmkException(fmt::format("Page {} is past the last page, {}.", pick.page, summary.pages));

    // Only the overlay of a whole file takes every shape; spare it the copy.
    std::vector<SpecimenShape> picked;
    const bool all = !grid && chosen.empty();
    if (!all)
        for (const SpecimenShape& s : shapes)
            if (pick.drawn(s.number))
                picked.push_back(s);
    const std::vector<SpecimenShape>& used = all ? shapes : picked;

    PlotLinks links;
    if (!options.linksFile.empty()) {
        // The first drawn specimen sets the range for checking the links, or 0 if none is drawn.
        // Specimens with fewer landmarks are handled later by LinkFits.
        const int p = used.empty() ? 0 : used.front().landmarkCount();
        links = ops::ReadSegmentsFile(run, options.linksFile, p, 2, "Links");
    }
    const std::string name = ExtractFileName(input);
    if (grid) {
        std::string heading = fmt::format("{}: specimens", name);
        // The last number comes from what was really drawn, so page 3 of 45 specimens at 20 per
        // page reads "41-45 of 45".
        if (chosen.empty())
            heading += fmt::format(" {}-{} of {}", pick.from + 1, pick.from + static_cast<long long>(used.size()),
                                   count);
        else
            heading += fmt::format(" {} of {} chosen ({} in the file)", used.size(), total, count);
        if (summary.pages > 1)
            heading += fmt::format(", page {} of {}", pick.page, summary.pages);
        plot.scene = GridScene(used, links, heading);
        summary.drawn = static_cast<long long>(used.size());
    } else {
        // Shapes that cannot join the alignment end up in set.leftOut with a reason. The indexes
        // in set refer to used, so the same vector must go to OverlayScene.
        const ShapeSet set = CollectConfigurations(used);
        const ShapeJudgement judged = AlignAndJudge(set.configurations);
        plot.scene = OverlayScene(used, set, judged.fit, judged.outliers, links,
                                  fmt::format("{}: {} specimens aligned, consensus in black", name,
                                              set.configurations.count()),
                                  options.overlay);
        plot.consensus = judged.fit.consensus;
        plot.dims = judged.fit.aligned.dims;
        // Counts the specimens aligned, including ordinary ones that OverlayScene skips to stay
        // within its limit.
        summary.drawn = static_cast<long long>(set.configurations.count());
        for (const LeftOutShape& l : set.leftOut) {
            const SpecimenShape& s = used[l.shape];
            summary.leftOut.push_back(fmt::format("specimen {}{}: {}", s.number,
                                                  s.name.empty() ? std::string() : " (" + s.name + ")", l.reason));
        }
    }
    return plot;
}

// The platform is set before the first line is written, so that it applies to the whole output.
void WritePlotSvg(const RunContext& run, const PlotScene& scene, const std::string& output)
{
    TextWriter file(PathFromName(output));
    file.setPlatform(run.platform);
    WriteSvgScene(file, scene);
    file.close();
}

// Throws for a name that ends in one of the listed forms, in upper or lower case. Any other ending
// passes, and so does a name without one.
void CheckPlotOutputName(const std::string& output)
{
    // Picture and document forms a name may ask for, which the SVG would
    // only pretend to be.
    static constexpr std::string_view others[] = {"png", "pdf", "jpg", "jpeg", "gif", "bmp", "tif",
                                                   "tiff", "webp", "eps", "ps", "emf", "wmf"};
    // Only the last part of the path counts, so a dot in a folder name is not taken for an
    // extension.
    const std::string name = NameFromPath(PathFromName(output).filename());
    const std::size_t dot = name.rfind('.');
    // A dot at the very start marks a hidden file rather than an extension, so ".png" alone is
    // accepted.
    if (dot == std::string::npos || dot == 0)
        return;
    const std::string extension = name.substr(dot + 1);
    for (const std::string_view other : others)
        if (EqualNoCase(extension, other))
            throw ElmkException(fmt::format("A plot is written as SVG only, not as {}: give \"{}\" a name ending "
                                            "in .svg.",
                                            ToUpperAscii(extension), output));
}

// The name checks come first, so a wrong name fails before a long read and the input cannot be
// overwritten by its own plot. The output is opened only after drawing has succeeded, so an error
// in the input or the options leaves an existing file as it was.
PlotSummary RunPlot(const RunContext& run, const std::string& input, const std::string& output,
                    const PlotOptions& options)
{
    CheckPlotOutputName(output);
    if (SameFile(input, output))
        throw ElmkException("Input and output files are the same.");
    // Read only what is drawn: the grid's page, or the chosen specimens.
    const Selection pick(options);
    std::vector<SpecimenShape> shapes;
    // The filter limits which shapes are kept, but the count still covers the whole file.
    const long long count =
        ReadPlotShapes(run, input, [&pick](long long number) { return pick.drawn(number); }, shapes);
    SpecimenPlot plot = DrawSpecimens(run, shapes, count, input, options);
    WritePlotSvg(run, plot.scene, output);
    return plot.summary;
}

}  // namespace marlix
