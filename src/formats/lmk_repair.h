#pragma once
// Copying an LMK file line by line while fixing the dialects other tools
// write: a byte-order mark, odd line ends, NUL bytes, '#' comment lines,
// keyword lines in double quotation marks, a specimen name after the count,
// three values under the 2-D keyword, and (on request) missing coordinates.
// Every other line keeps its text, its numbers their digits. Nothing is
// guessed: what cannot be fixed safely is an error, and then nothing is
// written.

#include "model/number_format.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace marlix {

struct RepairOptions {
    /// Written for a missing coordinate (NA, nan, an empty field); without
    /// it a missing coordinate is an error. Must be a number.
    std::optional<std::string> missing;
};

struct RepairNote {
    bool error = false;  // else a fix that was made
    long long line = 0;  // 1-based line of the input; 0 for the file as a whole
    std::string text;    // one line
};

struct RepairResult {
    long long specimens = 0;
    long long fixes = 0;
    long long errors = 0;
    long long missing = 0;  // missing coordinates met, written or not
};

using RepairNoteSink = std::function<void(const RepairNote&)>;

/// Reads `input` one specimen at a time and writes its lines to `output`
/// with only the fixes reported to `note` made, each line ended by CR LF;
/// every fix and error is reported as found. What is written is what the
/// reader has read back without a word. The output goes to a temporary file
/// beside `output`, renamed over it only when there was no error. Raises
/// FileError (or ElmkException) when a file cannot be opened, written or
/// renamed, the temporary file then removed, and before anything is made
/// when `output` is the same file as `input` (SameFile).
RepairResult RepairLmkFile(const std::filesystem::path& input, const std::filesystem::path& output,
                           NumberFormat format, const RepairOptions& options, const RepairNoteSink& note);

}  // namespace marlix
