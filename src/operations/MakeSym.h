#pragma once
// Make landmark pairs file: the unpaired list and the two-column pairs table
// of the dialog, UpdatePairs, the pairs file and the reflected specimens.
// No window involved.

#include "model/lmkcnst.h"
#include "model/run_context.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace marlix {
class TextWriter;
class TdataList;
}

namespace marlix::ops {

/// One row of the pairs table: the texts of its "Left" and "Right" cells;
/// an empty text is an empty cell.
using TPairRow = std::array<std::string, 2>;

/// What UpdatePairs derives from the table.
struct TPairsSummary {
    int P = 0;              // complete pairs
    bool complete = true;   // no row with exactly one cell filled
    TSetOfByte leftSet;
    TSetOfByte rightSet;
    TSetOfByte pairedSet;   // leftSet and rightSet together
};

/// Moves the non-empty rows to the top in their order (emptied rows go to
/// the bottom), then counts the pairs and collects the landmark sets. A
/// cell that is not an integer raises the conversion error. Create and
/// "Reflected" are available exactly when the result is complete.
TPairsSummary UpdatePairs(std::vector<TPairRow>& rows);

/// The unpaired landmark list and the pairs table of the dialog. The table
/// has (p + 1) div 2 rows, counted from 1 (the header row is not held here).
class TSymPairs {
public:
    /// The list "1".."p", an empty table.
    explicit TSymPairs(int p);

    int p() const { return Fp; }
    const std::vector<std::string>& LMList() const { return FLMList; }
    const std::vector<TPairRow>& Rows() const { return FRows; }
    int RowCount() const { return static_cast<int>(FRows.size()); }
    const TPairsSummary& Summary() const { return FSummary; }

    /// Drops list item `listIndex` (from 0) on cell (row, col), row from 1,
    /// col 0 (Left) or 1 (Right): a landmark already there goes back to the
    /// end of the list, the item leaves the list; then UpdatePairs.
    void DropOnCell(int listIndex, int row, int col);
    /// Drags cell (row, col) back to the list: its landmark goes to the end
    /// of the list and the cell is emptied; then UpdatePairs.
    void ReturnToList(int row, int col);

    /// Pairs `left` with `right` in the first empty row, as dragging both
    /// from the list would. Refuses numbers outside 1..p ("Pair no. %d (%d)
    /// \nis out of range (1 - %d).", with `pairNo`) and landmarks that are
    /// no longer in the list ("Landmark %d is already paired."), and a
    /// landmark paired with itself. Nothing changes on a refusal.
    void AddPair(int left, int right, int pairNo);

private:
    int ListIndexOf(int landmark) const;

    int Fp = 0;
    std::vector<std::string> FLMList;
    std::vector<TPairRow> FRows;
    TPairsSummary FSummary;
};

/// The pairs file: the comment line, "1 %d 2L 0", "Left Right" and one
/// "left right" line per pair. The table must be complete (UpdatePairs) and
/// hold at least one pair ("No landmark pairs, nothing to save."), since a
/// matrix without rows does not read back.
void WritePairsFile(TextWriter& f, const std::vector<TPairRow>& rows, const TPairsSummary& summary);

/// The listing lines and the pairs file; the checks of WritePairsFile come
/// before anything is listed or written.
void CreatePairsFile(const RunContext& run, const std::vector<TPairRow>& rows, const TPairsSummary& summary,
                     const std::string& outputFileName);

/// "Reflected": a deep copy of `data`, every specimen mirrored and reduced to
/// the paired landmarks (renumbered in ascending order), written by
/// WriteDataFile, so the extension chooses the format. `data` is not changed.
void SaveReflected(const RunContext& run, const TdataList& data, const TPairsSummary& summary,
                   const std::string& fileName);

/// What the dialog shows of its input.
struct TSymInput {
    int p = 0;  // landmarks of the first specimen ("p = %d")
    int d = 2;  // its dimensions; only 2-D data is plotted
    int n = 0;  // specimens ("n = %d")
};

/// What opening the dialog gives: the specimens and what is shown of them.
struct OpenedSym {
    std::unique_ptr<TdataList> data;
    TSymInput input;
};

/// Opening the dialog: reads the input file and lists the heading.
OpenedSym OpenMakeSym(const RunContext& run, const RunFiles& files);

/// Create of the dialog: CreatePairsFile of the table to the output file.
void CreateMakeSym(const RunContext& run, const RunFiles& files, const TSymPairs& pairs);

/// The choices of the dialog as options.
struct MakePairsOptions {
    struct Pair {
        int left = 0;
        int right = 0;
        bool operator==(const Pair&) const = default;
    };
    std::vector<Pair> pairs;   // in row order
    std::string reflected;     // also save the reflected specimens here; empty: no

    bool operator==(const MakePairsOptions&) const = default;
};

/// The whole operation without a dialog: pairs placed as AddPair does, the
/// reflected specimens saved first when asked for, then the pairs file. A
/// reflected name equal to the input or the output name, and every refusal
/// of the pairs or of the reflected file, come before anything is written.
void RunMakeSym(const RunContext& run, const RunFiles& files, const MakePairsOptions& options);

}  // namespace marlix::ops
