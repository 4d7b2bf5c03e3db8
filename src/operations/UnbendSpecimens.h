#pragma once
// Unbending specimens along a backbone curve: each specimen is aligned on the
// baseline from the first to the last curve point, standardized, a quadratic
// or cubic polynomial is fitted through its curve points, and every landmark
// is re-expressed relative to that curve. Window-free: the unbend dialog and
// `marlix-cli unbend` both drive these routines.

#include "model/lmkcnst.h"
#include "model/run_context.h"
#include "operations/MakeLinksFile.h"

#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace marlix {

class TdataList;
class TextWriter;

namespace ops {

enum class UnbendMethod { Quadratic, Cubic };

/// What the dialog collects; the command line fills the same value.
struct UnbendOptions {
    std::string curvePointsFile;
    UnbendMethod method = UnbendMethod::Quadratic;
    bool restoreSize = false;

    bool operator==(const UnbendOptions&) const = default;
};

/// The unbend dialog's working data besides the specimens and their unbent copies.
struct UnbendData {
    int p = 0;                               // landmark count of the first specimen
    std::vector<int> CurvePoints;            // landmark numbers in file order
    TSetOfByte CurvePointSet;
    std::vector<std::vector<double>> BackboneCoefficients;  // per specimen, ascending powers
    std::vector<double> BackboneR2;
    TLinkList DisplayLinks;                  // shown in the preview only

    int P() const { return CurvePoints.empty() ? 0 : CurvePoints.front(); }
    int Q() const { return CurvePoints.empty() ? 0 : CurvePoints.back(); }
};

/// What opening gives: the specimens and the working data with p set.
struct OpenedUnbend {
    std::unique_ptr<TdataList> specimens;
    UnbendData data;
};

/// Opening: lists the heading, reads the input file ("File not found,bad
/// name? (%s)" when it cannot be opened), checks that the data is
/// two-dimensional, saves every specimen's position and size.
OpenedUnbend OpenUnbendSpecimens(const RunContext& run, const RunFiles& files);

/// Reads and checks a one-column curve points file; on success replaces the
/// curve points. On failure the curve points are left empty.
void ReadCurvePointsFile(const RunContext& run, UnbendData& data, const std::string& fileName);

/// Reads a two-column links file for display; nothing partly read is kept.
void ReadDisplayLinksFile(const RunContext& run, UnbendData& data, const std::string& fileName);

/// Unbends every specimen of `input` into `output` (emptied first), fills the
/// coefficients and R² values, lists a line per specimen and returns the
/// smallest R². Leaves the standardized landmarks in the input specimens.
/// On failure `output` holds the specimens unbent so far. With `takeInput`
/// (nothing looks at the input afterwards, as in a run without a dialog)
/// each input specimen becomes its output specimen instead of being copied,
/// so the data is held once; `input` is then emptied.
double ComputeUnbent(const RunContext& run, TdataList& input, UnbendData& data, TdataList& output,
                       UnbendMethod method, bool restoreSize, bool takeInput = false);

/// Writes `output` to the output file: an LMK file for ".LMK", the labelled
/// QMX form for ".QMX" (DIM=2 as run.format says); other extensions are refused.
void CreateUnbendSpecimens(const RunContext& run, const RunFiles& files, TdataList& output, bool restoreSize);

/// The labelled QMX form of unbent specimens, its header ending in DIM=2
/// when `format.dimHeader`; numbers with 6 decimals, or in full with
/// `format.fullPrecision`, and always '.' as decimal mark.
void WriteUnbentQmx(TextWriter& file, const TdataList& output, int p, NumberFormat format = {});

/// The whole run without a window: open, curve points, unbend (warning
/// through run.platform when the smallest R² is below 0.9), create.
void RunUnbendSpecimens(const RunContext& run, const RunFiles& files, const UnbendOptions& options);

// Numeric steps.

/// Rotates and translates `landmarks` so that landmark P (1-based) is at the
/// origin and Q on the positive x axis.
void AlignToBaseline(std::vector<Tcoords>& landmarks, int P, int Q);
/// Least-squares polynomial of y on x with m = 3 (quadratic) or 4 (cubic)
/// coefficients in ascending powers.
std::vector<double> FitBackbone(const std::vector<Tcoords>& points, UnbendMethod method, Platform& platform);
double EvalPolynomial(std::span<const double> b, double x);
/// Length of the curve from x = a to x = b in 50 chords; negative when b < a.
double ArcLength(std::span<const double> b, double from, double to);
/// The x of the point of the quadratic curve nearest (x, y), by Newton's method.
double FootOfPerpendicular(std::span<const double> b, double x, double y);
/// FootOfPerpendicular of each point (x[k], y[k]), in `feet`.
void FeetOfPerpendiculars(std::span<const double> b, std::span<const double> x, std::span<const double> y,
                          std::span<double> feet);

}  // namespace ops
}  // namespace marlix
