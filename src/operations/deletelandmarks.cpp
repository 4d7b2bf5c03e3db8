#include "operations/deletelandmarks.h"

#include "formats/file_kind.h"
#include "formats/landmark_file.h"
#include "formats/lmk_file.h"
#include "formats/qmx_writer.h"
#include "formats/spool.h"
#include "formats/text_writer.h"
#include "model/platform.h"
#include "model/specimen.h"
#include "operations/batch_support.h"
#include "operations/landmarkInput.h"
#include "model/file_paths.h"

#include <fmt/format.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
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

std::string CountMismatchMessage(int p)
{
    return fmt::format("Number of landmarks ({}) not identical for all specimens", p);
}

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

// Gives `specimen` its old landmarks keep[0], keep[1], ...; an empty list
// leaves it without landmarks. Every kept number must be one of its own.
void KeepLandmarks(TSpecimen& specimen, const std::vector<int>& keep)
{
    if (keep.empty()) {
        specimen.setNLM(0);
        specimen.setXy(nullptr);
        specimen.setXyz(nullptr);
        return;
    }
    // Each specimen keeps its own dimension count, so a file that mixes
    // 2-D and 3-D specimens is not corrupted.
    if (specimen.nDims() == 2)
        specimen.setXy(Reordered(*specimen.xy(), keep));
    else
        specimen.setXyz(Reordered(*specimen.xyz(), keep));
    specimen.setNLM(static_cast<int>(keep.size()));
}

}  // namespace

bool ApplyLandmarkOrder(const RunContext& run, TdataList& list, const std::vector<int>& keep, int p)
{
    if (keep.empty()) {
        if (!run.platform.askYesNo("All landmarks deleted, OK to save?"))
            return false;
        for (auto& specimen : list.all())
            KeepLandmarks(specimen, keep);
        return true;
    }
    CheckKeepList(keep, p);
    // Every count is checked before anything changes, so a refusal leaves the
    // specimens as read and Create can be tried again.
    for (const auto& specimen : list.all())
        if (specimen.nLM() != p)
            throw ElmkException(CountMismatchMessage(p));

    int number = 0;
    for (auto& specimen : list.all()) {
        ++number;
        if (number % 20 == 19)
            run.platform.processEvents();
        KeepLandmarks(specimen, keep);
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

namespace {

std::vector<int> AllLandmarks(int p)
{
    std::vector<int> keep;
    for (int i = 1; i <= p; ++i)
        keep.push_back(i);
    return keep;
}

// What reading the whole input first would have known before Create: the
// specimens' count, p (the first one's landmarks), whether every specimen
// has p landmarks and the first one's dimensions.
struct LandmarkOrderInput {
    std::size_t count = 0;
    int p = 0;
    int d = 2;
    bool sameCount = true;
    bool sameDims = true;

    void take(const TSpecimen& s)
    {
        if (count++ == 0) {
            p = s.nLM();
            d = s.nDims();
        }
        sameCount = sameCount && s.nLM() == p;
        sameDims = sameDims && s.nDims() == d;
    }
};

// Heading, rows, listing, question and the count check, in the order and
// with the messages of Open followed by Create. False when the user declined
// to save specimens without landmarks.
bool ListAndCheckLandmarkOrder(const RunContext& run, const RunFiles& files, const LandmarkOrderInput& input,
                               const DeleteLandmarksOptions& options)
{
    if (input.count == 0)
        throw ElmkException("File \"" + files.input + "\" was not read:\nit holds no specimens");
    run.list("@H..... Delete landmarks .....");
    const TLandmarkRows rows =
        options.keep ? TLandmarkRows::FromKeepList(input.p, *options.keep) : TLandmarkRows(input.p);
    ListLandmarkOrder(run, rows, files);
    if (rows.KeepList().empty())
        return run.platform.askYesNo("All landmarks deleted, OK to save?");
    if (!input.sameCount)
        throw ElmkException(CountMismatchMessage(input.p));
    return true;
}

// LMK to LMK in one pass, each specimen written as soon as it is read. What
// Create lists, asks and refuses depends on the whole file, so it comes at
// the end of the pass; a failed write is reported after it, where Create
// wrote. The output replaces an existing file only when everything passed.
bool StreamLandmarkOrderToLmk(const RunContext& run, const RunFiles& files, const DeleteLandmarksOptions& options)
{
    LandmarkOrderInput input;
    std::vector<int> keep;
    bool writing = true;
    batch::HeldErrorLmkOutput output(run, files);
    TdataList one;
    batch::ReadSpecimensPass(run, files, 0, 1, [&](std::unique_ptr<TSpecimen> s) {
        input.take(*s);
        if (input.count == 1) {
            keep = options.keep ? *options.keep : AllLandmarks(input.p);
            try {
                CheckKeepList(keep, input.p);
            } catch (const ElmkException&) {
                writing = false;
            }
        }
        if (!keep.empty() && !input.sameCount)
            writing = false;
        if (!writing || output.failed())
            return;
        KeepLandmarks(*s, keep);
        one.Add(std::move(s));
        output.write(one);
        one.Clear();
    });
    if (!ListAndCheckLandmarkOrder(run, files, input, options))
        return false;
    output.close();
    run.list("File saved to: " + files.output);
    return true;
}

// LMK to one scaled QMX matrix: the header needs the count and the row
// labels come before every value, so a first pass counts, checks and keeps
// the labels in a spool (without a place for one, a second pass writes
// them), and a last one writes the rows.
bool StreamLandmarkOrderToQmx(const RunContext& run, const RunFiles& files, const DeleteLandmarksOptions& options)
{
    Spool labels;
    const bool spooled = labels.usable();
    const int passes = spooled ? 2 : 3;
    LandmarkOrderInput input;
    batch::ReadSpecimensPass(run, files, 0, passes, [&](std::unique_ptr<TSpecimen> s) {
        input.take(*s);
        if (spooled)
            labels.put(s->ID());
    });
    if (!ListAndCheckLandmarkOrder(run, files, input, options))
        return false;
    const std::vector<int> keep = options.keep ? *options.keep : AllLandmarks(input.p);
    // CheckExportable's refusals on the reordered list.
    if (!input.sameDims)
        throw ElmkException("All specimens must have\nsame number of dimensions.");
    if (keep.empty())
        throw ElmkException("Specimens without landmarks cannot be written to a QMX file.");

    TextWriter file(PathFromName(files.output));
    file.setPlatform(run.platform);
    LandmarkExport out(file, LandmarkExport::Form::Qmx, run.format, true, false, input.count,
                       static_cast<int>(keep.size()), input.d);
    auto pass = [&](int number, const std::function<void(TSpecimen&)>& take) {
        batch::ReadAgainPass(run, files, number, passes, input.count, [&](std::size_t, std::unique_ptr<TSpecimen> s) {
            if (s->nLM() != input.p || s->nDims() != input.d)
                batch::ThrowInputChanged(files);
            take(*s);
        });
    };
    if (spooled) {
        labels.replayTexts(input.count, [&](const std::string& label) { out.Label(label); });
    } else {
        pass(1, [&](TSpecimen& s) { out.Label(s.ID()); });
    }
    pass(passes - 1, [&](TSpecimen& s) {
        KeepLandmarks(s, keep);
        out.Row(s);
    });
    out.Finish();
    file.close();
    run.list("File saved to: " + files.output);
    return true;
}

// QMX landmark input, held one row at a time: a first reading checks the
// whole matrix (every row has the same landmarks and dimensions), then the
// specimens are written as their rows are read again, to LMK, or to one
// scaled QMX matrix after the row labels the first reading kept.
bool StreamQmxLandmarkOrder(const RunContext& run, const RunFiles& files, const DeleteLandmarksOptions& options)
{
    const bool toLmk = FileKindOf(files.outputExtension) == FileKind::Lmk;
    batch::QmxInputIDs ids(!toLmk);
    const int passes = ids.passes(1);
    const QmxLandmarkShape shape = ids.check(run, files, passes);
    LandmarkOrderInput input;
    input.count = static_cast<std::size_t>(shape.nRows);
    input.p = shape.nLM;
    input.d = shape.dims;
    if (!ListAndCheckLandmarkOrder(run, files, input, options))
        return false;
    const std::vector<int> keep = options.keep ? *options.keep : AllLandmarks(input.p);
    if (!toLmk && keep.empty())
        throw ElmkException("Specimens without landmarks cannot be written to a QMX file.");

    TextWriter file(PathFromName(files.output));
    file.setPlatform(run.platform);
    if (toLmk) {
        TdataList one;
        batch::ReadQmxInputPass(run, files, shape, 1, passes, [&](std::unique_ptr<TSpecimen> s) {
            KeepLandmarks(*s, keep);
            one.Add(std::move(s));
            WriteLmkFile(file, one, run.format);
            one.Clear();
        });
    } else {
        LandmarkExport out(file, LandmarkExport::Form::Qmx, run.format, true, false, input.count,
                           static_cast<int>(keep.size()), input.d);
        ids.replay(run, files, shape, passes, [&](const std::string& id) { out.Label(id); });
        batch::ReadQmxInputPass(run, files, shape, passes - 1, passes, [&](std::unique_ptr<TSpecimen> s) {
            KeepLandmarks(*s, keep);
            out.Row(*s);
        });
        out.Finish();
    }
    file.close();
    run.list("File saved to: " + files.output);
    return true;
}

}  // namespace

bool RunDeleteLandmarks(const RunContext& run, const RunFiles& files, const DeleteLandmarksOptions& options)
{
    // An LMK input is read specimen by specimen, never held whole.
    if (IsLmkFileName(PathFromName(files.input))) {
        if (FileKindOf(files.outputExtension) == FileKind::Lmk)
            return StreamLandmarkOrderToLmk(run, files, options);
        return StreamLandmarkOrderToQmx(run, files, options);
    }
    // Any other input is QMX landmark data, held one row at a time.
    return StreamQmxLandmarkOrder(run, files, options);
}

}  // namespace marlix::ops
