#pragma once
// Checking a landmark file for every problem, not just the first: the
// readers' own errors with their line numbers, and what the grammar accepts
// but usually means a mistake. An LMK file is read piece by piece (one
// specimen at a time) with the reader itself, so the messages are the
// reader's; after an error, reading resumes at the next line that begins a
// specimen. Memory stays that of one specimen plus what the warnings need.

#include "model/number_format.h"
#include "model/shape_outliers.h"
#include "model/specimen_shapes.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace marlix {

struct CheckProblem {
    bool error = false;  // else a warning, or a note
    /// 1-based line in the file; 0 for the file as a whole.
    long long line = 0;
    /// One line: the reader's line breaks are shown as " / ".
    std::string message;
    /// 1-based number of the specimen (its LM= or LM3= line, or its QMX
    /// row); 0 when the problem belongs to no specimen.
    long long specimen = 0;
    /// The specimen's ID, or its image name, when known.
    std::string name;
    /// Neither error nor warning: what the check found out about the error
    /// before it, or did not judge. Not counted.
    bool note = false;
};

struct CheckTotals {
    long long files = 0;
    long long specimens = 0;
    long long errors = 0;
    long long warnings = 0;
};

using CheckProblemSink = std::function<void(const CheckProblem&)>;

struct CheckOptions {
    /// Also align the specimens and warn about the outliers of `rules`
    /// (after the file's other problems). Keeps every specimen's
    /// coordinates until the end of the file.
    bool outliers = false;
    OutlierRules rules{};
};

/// Checks `path` (LMK for an ".lmk" name, QMX landmark data otherwise, as
/// the operations choose), handing each problem to `report` as it is found,
/// and adds the file, its specimens and its problems to `totals`. Never
/// raises for the file's content; a file that cannot be opened is one error.
void CheckLandmarkFile(const std::filesystem::path& path, NumberFormat format, const CheckProblemSink& report,
                       CheckTotals& totals, const CheckOptions& options = {});

/// The outlier warnings for `shapes` (the specimens read, in file order):
/// those of the most common form are superimposed and judged by `rules`.
/// Lines point at the specimen's LM= line, or at the landmark's line below
/// it; no line when the shape has none. Ends with a note: the limits used,
/// or why nothing was judged.
void CheckOutliers(const std::vector<SpecimenShape>& shapes, const OutlierRules& rules,
                   const CheckProblemSink& report, CheckTotals& totals);

/// `message` on one line, each line break shown as " / ".
std::string OneLineMessage(std::string_view message);

/// The lines of one problem: "FILE:LINE: error: MESSAGE" (or warning, note; no
/// ":LINE" for the file as a whole), then, for a specimen,
/// "  specimen N (NAME)" or "  specimen N".
std::vector<std::string> FormatCheckProblem(std::string_view fileName, const CheckProblem& problem);

/// "files: F, specimens: S, errors: E, warnings: W".
std::string FormatCheckTotals(const CheckTotals& totals);

}  // namespace marlix
