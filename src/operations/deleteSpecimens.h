#pragma once
// Delete/reorder specimens: the kept specimens of a file, in a new order and
// in the writer's form. The choice comes from ticks and moves in the dialog,
// or from a keep/delete file (a one-column QMX matrix, "1" meaning keep).

#include "model/run_context.h"

#include <memory>
#include <string>
#include <vector>

namespace marlix {
class TdataList;
}

namespace marlix::ops::batch {
class SpecimenIndex;
}

namespace marlix::ops {

/// One row of the specimen list: the specimen's 1-based number in the input
/// file (its caption) and its tick.
struct SpecimenRow {
    int number = 0;
    bool ticked = true;

    bool operator==(const SpecimenRow&) const = default;
};

/// What the delete-specimens dialog collects: every row in display order.
struct DeleteSpecimensOptions {
    std::vector<SpecimenRow> rows;

    bool operator==(const DeleteSpecimensOptions&) const = default;
};

/// The texts of a row besides its number.
struct SpecimenRowTexts {
    std::string caption;    // the input number
    std::string id;         // the specimen's ID, or the number when it is empty
    std::string imageName;  // the image name without its folder
};

/// What opening the dialog gives: the specimens and one ticked row per
/// specimen in input order.
struct OpenedSpecimens {
    std::unique_ptr<TdataList> data;
    DeleteSpecimensOptions options;
};

/// Opening the dialog: reads the input file (LMK reader for ".LMK", QMX
/// landmarks otherwise) and lists the heading.
OpenedSpecimens OpenDeleteSpecimens(const RunContext& run, const RunFiles& files);

/// The row texts for every specimen of `data`, in input order.
std::vector<SpecimenRowTexts> SpecimenRowsTexts(const TdataList& data);

/// Rows for `keep`, the input numbers of the kept specimens in their new
/// order. In ascending order the rows stay in input order with the others
/// unticked, as in a dialog where nothing was moved; otherwise the kept rows
/// come first in the given order, then the others unticked in input order.
/// Raises ElmkException for a number outside 1..n or given twice.
DeleteSpecimensOptions RowsFromKeepList(int n, const std::vector<int>& keep);

/// True when the kept rows are not in ascending order of their numbers.
bool IsReordered(const std::vector<int>& keep);

/// Reads a keep/delete file for `n` specimens: lists its name, reads it as a
/// QMX matrix and checks it (one column, no missing values, n rows). Returns
/// the keep flag of every input specimen: true for the cell text "1".
std::vector<bool> ReadKeepDeleteFile(const RunContext& run, const std::string& fileName, int n);

/// Loading a keep/delete file into rows that were never moved: row r takes
/// flag r. Returns the number of kept rows (the dialog's "n = %d").
int ApplyKeepFlags(DeleteSpecimensOptions& options, const std::vector<bool>& keep);

/// Create: writes the specimens of the ticked rows in row order to the output
/// file (LMK for ".LMK", otherwise one QMX matrix with scaling) and lists
/// every unticked row as deleted. The specimens are borrowed from `data` for
/// the write and given back however it ends, so `data` stays whole.
void CreateDeleteSpecimens(const RunContext& run, const RunFiles& files, TdataList& data,
                     const DeleteSpecimensOptions& options);

/// OpenDeleteSpecimens for an LMK input that is not held: reads it once,
/// remembering where each specimen begins, and lists the heading; errors and
/// listing as OpenDeleteSpecimens. `options` gets its rows.
std::unique_ptr<batch::SpecimenIndex> IndexDeleteSpecimens(const RunContext& run, const RunFiles& files,
                                                           DeleteSpecimensOptions& options);

/// CreateDeleteSpecimens for an LMK output from `input`, reading each kept
/// specimen again: the same file and listing; an existing output stays as it
/// was when the input changed meanwhile.
void CreateDeleteSpecimens(const RunContext& run, const RunFiles& files, batch::SpecimenIndex& input,
                           const DeleteSpecimensOptions& options);

}  // namespace marlix::ops
