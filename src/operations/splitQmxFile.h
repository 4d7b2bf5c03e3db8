#pragma once
// Split QMX file: the rows of a QMX matrix are divided into consecutive
// groups, each written as a matrix of its own into one output file.

#include "formats/qmx_reader.h"
#include "model/lmkcnst.h"
#include "model/number_format.h"
#include "model/run_context.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace marlix {
class TextReader;
}

namespace marlix::ops {

/// What the split dialog collects.
struct SplitQmxFileOptions {
    /// The memo: one group size per line, empty lines ignored. None: the
    /// memo as the dialog opens it, one group of all rows.
    std::optional<std::vector<std::string>> memo{};
    /// Loaded into the memo first (Load "Group N ..."), when not empty.
    std::string loadGroupN{};
    /// The memo saved as a group-N file (Save "Group N ..."), when not empty.
    std::string saveGroupN{};
    /// "One landmark/line", with 2 or 3 values per landmark (RB_2D / RB_3D).
    bool onePerLine = false;
    int dims = 2;

    bool operator==(const SplitQmxFileOptions&) const = default;
};

/// The input matrix as text, read completely: a matrix that failed to read
/// is never held. Labels are read past but not kept (groups are written
/// without labels).
struct SplitQmxInput {
    TarrayString comments;      // lines before the header, exactly as read
    int nRows = 0;              // 0 for a file without a matrix
    int nCols = 0;
    int missingFlag = 0;        // set to 1 by a cell that is the decimal character alone
    std::string missingCode;    // empty when the header's flag is not positive
    std::string dimField;       // the header's DIM= field as read, or empty
    QmxCells cells;
};

/// Reads a QMX matrix as text. Fields are separated by blanks or by the
/// list separator; the rows are read as ReadQmxRows reads them, so a row
/// goes on over further lines until it is complete (a separator ending a
/// line changes nothing). Raises ElmkException or ConversionError.
SplitQmxInput ReadSplitQmxMatrix(TextReader& file, NumberFormat format);

/// Opening the dialog: reads `files.input` and lists the heading.
SplitQmxInput OpenSplitQmxFile(const RunContext& run, const RunFiles& files);

/// Create: checks the sizes against the rows, lists them and writes the
/// groups to `files.output`. Every group's header carries the input's DIM=
/// field; without one, and with the format's `dimHeader` set, DIM= with 2 (or
/// `dims` with `onePerLine`) when there is one group and its rows read as
/// landmarks of that many values.
void CreateSplitQmxFile(const RunContext& run, const RunFiles& files, const SplitQmxInput& input,
                        std::span<const std::string> memo, bool onePerLine, int dims);

/// The whole operation as the dialog runs it: open, load the group-N file,
/// save the group-N file, create. Sizes are checked before any file is written.
void RunSplitQmxFile(const RunContext& run, const RunFiles& files, const SplitQmxFileOptions& options);

}  // namespace marlix::ops
