#pragma once
// Compute area and perimeter: the polygon through chosen landmarks of every
// specimen, written as a QMX matrix of area, perimeter and circularity.

#include "model/run_context.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace marlix {

class TSpecimen;
class TdataList;

namespace ops {

/// What the area dialog collects.
struct ComputeAreaOptions {
    /// The area definition: landmark numbers (1-based) in polygon order.
    /// None means every landmark of the first specimen, in order.
    std::optional<std::vector<int>> landmarks{};
    bool useScale = false;

    bool operator==(const ComputeAreaOptions&) const = default;
};

struct AreaPerimeter {
    double area = 0;
    double perimeter = 0;
    /// area * 4 pi / perimeter^2 from the unscaled values; 0 when the
    /// perimeter is 0 (all chosen landmarks at one point).
    double circularity = 0;
};

/// Area, perimeter and circularity of the closed polygon through landmarks
/// `lms` (1-based) of `s`; z is ignored. The scale applies when asked for
/// and not 0. Every number in `lms` must be a landmark of `s`.
AreaPerimeter ComputeAreaPerimeter(const TSpecimen& s, std::span<const int> lms, bool useScale);

/// The fixed 23-character scientific form: sign (blank or '-'), one digit,
/// '.', 14 digits, 'E', exponent sign, 4 exponent digits; always '.'.
std::string FormatAreaNumber(double v);

/// Checks the area definition against the list: fewer than three usable
/// landmarks, numbers below 1 or repeated, and specimens with fewer
/// landmarks than the largest number, are refused before anything is written.
void CheckAreaDefinition(const TdataList& list, std::span<const int> lms);

/// Writes the area and perimeter matrix of `list` to `fileName` and reports
/// it to `run`; `outputDirectory` is named in the report. A specimen whose
/// perimeter is 0 is reported and gets circularity 0. Raises before creating
/// the file when the definition does not fit the list (CheckAreaDefinition).
/// Shows the busy cursor while it works and beeps at the end, also on an error.
void WriteAreaPerimeterFile(const RunContext& run, const std::filesystem::path& fileName, const TdataList& list,
                            std::span<const int> lms, bool useScale, const std::string& outputDirectory);

/// Opening the dialog: lists the heading, reads `files.input` (LMK or QMX
/// landmarks; a file without specimens is refused) and lists "%d specimens".
/// The caller owns the list until it is written.
std::unique_ptr<TdataList> OpenComputeArea(const RunContext& run, const RunFiles& files);

/// Compute: lists the chosen rows ("LM_%d"), then writes the matrix of
/// `data` to `files.output`. Refuses an output that names the input.
void CreateComputeArea(const RunContext& run, const RunFiles& files, const TdataList& data,
                  const ComputeAreaOptions& options);

/// The whole operation: OpenComputeArea, then CreateComputeArea.
void RunComputeArea(const RunContext& run, const RunFiles& files, const ComputeAreaOptions& options);

}  // namespace ops
}  // namespace marlix
