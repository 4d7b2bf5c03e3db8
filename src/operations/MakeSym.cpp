/*
 * Keeps a table of left/right landmark pairs beside the list of landmarks still unpaired, and
 * writes the finished table, and on request the mirrored specimens, to files. Landmarks move
 * between list and table through two cell operations, each ending in a rebuild of the summary that
 * also pushes empty rows to the bottom. The writers depend on that order, since they take the
 * first P rows as the pairs. The run without a dialog places its pairs through the same
 * operations, then checks completeness before it writes.
 */
#include "operations/MakeSym.h"

#include "formats/qmx_writer.h"
#include "formats/text_writer.h"
#include "model/specimen.h"
#include "operations/groupSizes.h"
#include "operations/landmarkInput.h"
#include "model/file_paths.h"

#include <fmt/format.h>

#include <algorithm>
#include <memory>

namespace marlix::ops {

// The summary is rebuilt from nothing on each call, so no count can drift from the table. Rows
// ("",""), ("1","2"), ("3","") become ("1","2"), ("3",""), ("",""), with P = 1, complete false and
// pairedSet {1, 2, 3}.
TPairsSummary UpdatePairs(std::vector<TPairRow>& rows)
{
    std::stable_partition(rows.begin(), rows.end(), [](const TPairRow& row) {
        return !row[0].empty() || !row[1].empty();
    });
    TPairsSummary summary;
    for (const TPairRow& row : rows) {
        const bool hasLeft = !row[0].empty();
        const bool hasRight = !row[1].empty();
        if (hasLeft) {
            const int n = StrToInt(row[0]);
            summary.leftSet.include(n);
            summary.pairedSet.include(n);
        }
        if (hasRight) {
            const int n = StrToInt(row[1]);
            summary.rightSet.include(n);
            summary.pairedSet.include(n);
        }
        // A row with both cells empty matches neither branch, so unused rows do not make the table
        // incomplete.
        if (hasLeft && hasRight)
            ++summary.P;
        else if (hasLeft != hasRight)
            summary.complete = false;
    }
    return summary;
}

TSymPairs::TSymPairs(int p) : Fp(p)
{
    // Checked before the casts below, where a negative p would turn into a huge unsigned size.
    if (p < 0)
        throw RangeError();
    FLMList.reserve(static_cast<std::size_t>(p));
    for (int i = 1; i <= p; ++i)
        FLMList.push_back(std::to_string(i));
    // Rounded up so that an odd landmark count still has a row for the one left over: p = 5 gives
    // 3 rows.
    FRows.resize(static_cast<std::size_t>((p + 1) / 2));
}

void TSymPairs::DropOnCell(int listIndex, int row, int col)
{
    if (listIndex < 0 || listIndex >= static_cast<int>(FLMList.size()))
        throw ListIndexError(listIndex);
    if (row < 1 || row > RowCount() || col < 0 || col > 1)
        throw RangeError();
    std::string& cell = FRows[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col)];
    // Copied out first, because the erase destroys the list entry.
    std::string item = FLMList[static_cast<std::size_t>(listIndex)];
    FLMList.erase(FLMList.begin() + listIndex);
    // With the list 3, 4, 5, dropping 4 on a cell that holds 2 leaves 3, 5, 2; list indexes taken
    // before the call are stale afterwards.
    if (!cell.empty())
        FLMList.push_back(cell);
    cell = std::move(item);
    // May move the row just filled: a drop on row 3 of an empty table ends up in row 1.
    FSummary = UpdatePairs(FRows);
}

void TSymPairs::ReturnToList(int row, int col)
{
    if (row < 1 || row > RowCount() || col < 0 || col > 1)
        throw RangeError();
    std::string& cell = FRows[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col)];
    if (!cell.empty()) {
        FLMList.push_back(cell);
        cell.clear();
    }
    // If the cleared cell was the last one filled in its row, the row sinks to the bottom and
    // those below it move up.
    FSummary = UpdatePairs(FRows);
}

int TSymPairs::ListIndexOf(int landmark) const
{
    // Returned landmarks are appended, so the list need not be ascending and is searched from the
    // start.
    const std::string text = std::to_string(landmark);
    const auto it = std::find(FLMList.begin(), FLMList.end(), text);
    return it == FLMList.end() ? -1 : static_cast<int>(it - FLMList.begin());
}

void TSymPairs::AddPair(int left, int right, int pairNo)
{
    for (int n : {left, right})
        if (n < 1 || n > Fp)
            throw ElmkException(
                fmt::format("Pair no. {} ({})\nis out of range (1 - {}).", pairNo, n, Fp));
    // A row whose cells are both empty; UpdatePairs keeps them at the bottom.
    const auto row = std::find(FRows.begin(), FRows.end(), TPairRow{});
    if (left == right)
        throw ElmkException(fmt::format("Landmark {} cannot be paired with itself.", left));
    // Tested for both landmarks before the first drop, so a refusal leaves list and table
    // untouched.
    for (int n : {left, right})
        if (ListIndexOf(n) < 0 || row == FRows.end())
            throw ElmkException(fmt::format("Landmark {} is already paired.", n));
    const int rowNo = static_cast<int>(row - FRows.begin()) + 1;
    // Filling the first empty row keeps its number, since only non-empty rows stand above it. The
    // second index is looked up after the first drop: pairing 2 with 5 from 1..5, landmark 5 has
    // moved from index 4 to 3.
    DropOnCell(ListIndexOf(left), rowNo, 0);
    DropOnCell(ListIndexOf(right), rowNo, 1);
}

namespace {

// Only complete pairs are written, and at least one: a matrix without rows
// does not read back.
void CheckComplete(const TPairsSummary& summary)
{
    // Comes first, so a table with just one half-filled row is told of the missing partner, not
    // that it has no pairs.
    if (!summary.complete)
        throw ElmkException("Every pair needs a left and a right landmark.");
    if (summary.P == 0)
        throw ElmkException("No landmark pairs, nothing to save.");
}

}  // namespace

void WritePairsFile(TextWriter& f, const std::vector<TPairRow>& rows, const TPairsSummary& summary)
{
    CheckComplete(summary);
    f.writeLine("\" output from sym");
    f.writeLine(fmt::format("1 {} 2L 0", summary.P));
    f.writeLine("Left Right");
    // Complete and with empty rows at the bottom, the table has its P pairs in exactly the first P
    // rows.
    for (int r = 0; r < summary.P; ++r) {
        const TPairRow& row = rows[static_cast<std::size_t>(r)];
        f.writeLine(row[0] + " " + row[1]);
    }
}

void CreatePairsFile(const RunContext& run, const std::vector<TPairRow>& rows, const TPairsSummary& summary,
                     const std::string& outputFileName)
{
    // Runs before the writer is constructed, so a refused table does not touch the output file.
    CheckComplete(summary);
    run.list("Saving sym pairs file to: " + outputFileName);
    TextWriter f(PathFromName(outputFileName));
    f.setPlatform(run.platform);
    WritePairsFile(f, rows, summary);
    f.close();
    run.list("File saved.");
}

void SaveReflected(const RunContext& run, const TdataList& data, const TPairsSummary& summary,
                   const std::string& fileName)
{
    run.list("Save reflected specimens to file: " + fileName);
    std::unique_ptr<TdataList> copy;
    data.CopyTo(copy);
    for (auto& specimen : copy->all()) {
        specimen.Reflect();
        specimen.KeepLandmarks(summary.pairedSet);
    }
    WriteDataFile(PathFromName(fileName), *copy, run.format, run.platform);
}

OpenedSym OpenMakeSym(const RunContext& run, const RunFiles& files)
{
    DialogInput read = ReadDialogInput(run, files.input);
    OpenedSym opened;
    opened.input.p = read.p;
    opened.input.d = (*read.data)[0].nDims();
    opened.input.n = read.data->Count();
    opened.data = std::move(read.data);
    // Listed after the read, so an input that fails to load gets no heading.
    run.list("@H..... Make symmetric pairs of landmarks .....");
    return opened;
}

void CreateMakeSym(const RunContext& run, const RunFiles& files, const TSymPairs& pairs)
{
    CreatePairsFile(run, pairs.Rows(), pairs.Summary(), files.output);
}

void RunMakeSym(const RunContext& run, const RunFiles& files, const MakePairsOptions& options)
{
    if (!options.reflected.empty()) {
        if (SameFile(options.reflected, files.input))
            throw ElmkException("Input and output files are the same.");
        if (SameFile(options.reflected, files.output))
            throw ElmkException("Reflected file has same name as output file.");
    }
    const OpenedSym opened = OpenMakeSym(run, files);
    // The pairs can be range-checked only now, as p comes from the input's first specimen.
    TSymPairs pairs(opened.input.p);
    int number = 0;
    for (const auto& pair : options.pairs)
        pairs.AddPair(pair.left, pair.right, ++number);
    // The reflected file is written first; a pairs file refused after it
    // would leave it behind (or replaced) for a run that reported failure.
    CheckComplete(pairs.Summary());
    if (!options.reflected.empty())
        SaveReflected(run, *opened.data, pairs.Summary(), options.reflected);
    CreateMakeSym(run, files, pairs);
}

}  // namespace marlix::ops
