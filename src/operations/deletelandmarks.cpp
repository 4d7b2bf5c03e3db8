#include "operations/deletelandmarks.h"

#include "formats/file_kind.h"
#include "formats/lmk_file.h"
#include "formats/qmx_writer.h"
#include "formats/text_writer.h"
#include "model/platform.h"
#include "model/specimen.h"
#include "operations/landmarkInput.h"
#include "model/file_paths.h"

#include <fmt/format.h>

#include <memory>
#include <utility>

namespace marlix::ops {

std::string TLandmarkRow::caption() const
{
    return fmt::format(" LM_{}", SourceNumber);
}

TLandmarkRows::TLandmarkRows(int p)
{
    if (p < 0)
        throw RangeError();
    FRows.reserve(static_cast<std::size_t>(p));
    for (int i = 1; i <= p; ++i)
        FRows.push_back(TLandmarkRow{i, true, false});
}

TLandmarkRows TLandmarkRows::FromKeepList(int p, const std::vector<int>& keep)
{
    CheckKeepList(keep, p);
    TLandmarkRows rows;
    std::vector<bool> kept(static_cast<std::size_t>(p) + 1, false);
    for (int n : keep) {
        rows.FRows.push_back(TLandmarkRow{n, true, false});
        kept[static_cast<std::size_t>(n)] = true;
    }
    for (int i = 1; i <= p; ++i)
        if (!kept[static_cast<std::size_t>(i)])
            rows.FRows.push_back(TLandmarkRow{i, false, false});
    return rows;
}

std::vector<int> TLandmarkRows::KeepList() const
{
    std::vector<int> keep;
    for (const auto& row : FRows)
        if (row.ticked)
            keep.push_back(row.SourceNumber);
    return keep;
}

int TLandmarkRows::NewNumber(int i) const
{
    if (!Row(i).ticked)
        return 0;
    int c = 0;
    for (int r = 1; r <= i; ++r)
        if (Row(r).ticked)
            ++c;
    return c;
}

void CheckKeepList(const std::vector<int>& keep, int p)
{
    std::vector<bool> seen(static_cast<std::size_t>(p > 0 ? p : 0) + 1, false);
    for (std::size_t m = 0; m < keep.size(); ++m) {
        const int n = keep[m];
        if (n < 1 || n > p)
            throw ElmkException(fmt::format("Kept landmark no. {} ({})\nis out of range (1 - {}).",
                                            m + 1, n, p));
        if (seen[static_cast<std::size_t>(n)])
            throw ElmkException(fmt::format("Landmark {} is kept twice.", n));
        seen[static_cast<std::size_t>(n)] = true;
    }
}

namespace {

// The new landmark container holding old landmarks keep[0], keep[1], ...
template <class Container>
std::unique_ptr<Container> Reordered(const Container& old, const std::vector<int>& keep)
{
    auto result = std::make_unique<Container>(static_cast<int>(keep.size()));
    const auto from = old.data();
    auto to = result->data();
    for (std::size_t m = 0; m < keep.size(); ++m)
        to[m] = from[static_cast<std::size_t>(keep[m] - 1)];
    return result;
}

}  // namespace

bool ApplyLandmarkOrder(const RunContext& run, TdataList& list, const std::vector<int>& keep, int p)
{
    if (keep.empty()) {
        if (!run.platform.askYesNo("All landmarks deleted, OK to save?"))
            return false;
        for (auto& specimen : list.all()) {
            specimen.setNLM(0);
            specimen.setXy(nullptr);
            specimen.setXyz(nullptr);
        }
        return true;
    }
    CheckKeepList(keep, p);
    // Every count is checked before anything changes, so a refusal leaves the
    // specimens as read and Create can be tried again.
    for (const auto& specimen : list.all())
        if (specimen.nLM() != p)
            throw ElmkException(
                fmt::format("Number of landmarks ({}) not identical for all specimens", p));

    const int k = static_cast<int>(keep.size());
    int number = 0;
    for (auto& specimen : list.all()) {
        ++number;
        if (number % 20 == 19)
            run.platform.processEvents();
        // Each specimen keeps its own dimension count, so a file that mixes
        // 2-D and 3-D specimens is not corrupted.
        if (specimen.nDims() == 2)
            specimen.setXy(Reordered(*specimen.xy(), keep));
        else
            specimen.setXyz(Reordered(*specimen.xyz(), keep));
        specimen.setNLM(k);
    }
    return true;
}

namespace {

void ListLandmarkOrder(const RunContext& run, const TLandmarkRows& rows, const RunFiles& files)
{
    run.list("Creating new file");
    run.list("From file: " + files.input);
    run.list("New order of landmarks:");
    for (int i = 1; i <= rows.Count(); ++i)
        if (!rows.Row(i).ticked)
            run.list(rows.Row(i).caption() + " <-- deleted");
}

void WriteLandmarkOrderFile(const RunContext& run, TdataList& output, const RunFiles& files)
{
    if (FileKindOf(files.outputExtension) == FileKind::Lmk) {
        SaveLmkFile(PathFromName(files.output), output, run.format, run.platform);
    } else {
        // One scaled QMX matrix, checked before the file is created.
        CheckExportable(output, true);
        TextWriter f(PathFromName(files.output));
        f.setPlatform(run.platform);
        WriteQmxLandmarks(f, output, run.format, true, false, false);
        f.close();
    }
    run.list("File saved to: " + files.output);
}

}  // namespace

DialogInput OpenDeleteLandmarks(const RunContext& run, const RunFiles& files)
{
    DialogInput opened = ReadDialogInput(run, files.input);
    run.list("@H..... Delete landmarks .....");
    return opened;
}

bool CreateDeleteLandmarks(const RunContext& run, const RunFiles& files, const TdataList& data,
                           const TLandmarkRows& rows, int p)
{
    ListLandmarkOrder(run, rows, files);
    std::unique_ptr<TdataList> output;
    data.CopyTo(output);
    if (!ApplyLandmarkOrder(run, *output, rows.KeepList(), p))
        return false;
    WriteLandmarkOrderFile(run, *output, files);
    return true;
}

bool RunDeleteLandmarks(const RunContext& run, const RunFiles& files, const DeleteLandmarksOptions& options)
{
    DialogInput opened = OpenDeleteLandmarks(run, files);
    const int p = opened.p;
    const TLandmarkRows rows = options.keep ? TLandmarkRows::FromKeepList(p, *options.keep) : TLandmarkRows(p);
    // No second Create follows, so the specimens are reordered where they
    // are: a copy would double the memory a large file needs.
    ListLandmarkOrder(run, rows, files);
    if (!ApplyLandmarkOrder(run, *opened.data, rows.KeepList(), p))
        return false;
    WriteLandmarkOrderFile(run, *opened.data, files);
    return true;
}

}  // namespace marlix::ops
