#include "operations/splitLmkFile.h"

#include "formats/landmark_file.h"
#include "formats/lmk_file.h"
#include "formats/text_reader.h"
#include "formats/text_writer.h"
#include "model/lmkcomm.h"
#include "model/platform.h"
#include "operations/batch_support.h"
#include "operations/specimen_pipeline.h"
#include "operations/groupSizes.h"
#include "operations/landmarkInput.h"
#include "model/file_paths.h"

#include <fmt/format.h>

#include <exception>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <system_error>

namespace marlix::ops {

namespace {

// Writes specimens [first, first + count) of `data` to `fileName` and hands
// back the file, complete but not yet in place. The specimens are lent to a
// group list and always given back.
ReplacementFile WriteGroup(const RunContext& run, const std::string& fileName, TdataList& data, std::size_t first,
                           std::size_t count)
{
    TdataList group;
    group.setAnyImages(data.AnyImages());
    auto& source = data.items();
    auto& lent = group.items();
    for (std::size_t i = 0; i < count; ++i)
        lent.push_back(std::move(source[first + i]));
    struct GiveBack {
        std::vector<std::unique_ptr<TSpecimen>>& source;
        std::vector<std::unique_ptr<TSpecimen>>& lent;
        std::size_t first;
        ~GiveBack()
        {
            for (std::size_t i = 0; i < lent.size(); ++i)
                source[first + i] = std::move(lent[i]);
        }
    } giveBack{source, lent, first};

    TextWriter file(PathFromName(fileName));
    file.setPlatform(run.platform);
    WriteLmkFile(file, group, run.format);
    return file.finish();
}

// The group files take the place of the old ones together, once every group
// was written: a failed group leaves all of them as they were. Only a rename
// failing after others succeeded (the writes and closes are all done by
// then) can leave some groups replaced.
void CommitGroups(std::vector<ReplacementFile>& written)
{
    for (ReplacementFile& file : written)
        file.commit();
}

}  // namespace

std::string SplitLmkBaseName(std::string_view outputFileName)
{
    const std::size_t nameStart = outputFileName.find_last_of("/\\:");
    const std::size_t dot = outputFileName.rfind('.');
    if (dot == std::string_view::npos || (nameStart != std::string_view::npos && dot < nameStart))
        return std::string(outputFileName);
    return std::string(outputFileName.substr(0, dot));
}

std::string SplitLmkGroupFileName(std::string_view baseName, int k)
{
    return fmt::format("{}_{:02d}.lmk", baseName, k);
}

std::unique_ptr<TdataList> OpenSplitLmkFile(const RunContext& run, const RunFiles& files)
{
    BusyCursorGuard busy(run.platform);
    struct BeepAtEnd {
        Platform& platform;
        ~BeepAtEnd() { platform.beep(); }
    } beepAtEnd{run.platform};
    try {
        TextReader probe(PathFromName(files.input));
    } catch (const FileError&) {
        throw ElmkException(fmt::format("File not found,bad name? ({})", files.input));
    }
    return ReadLandmarkInput(run, files.input);
}

namespace {

// OpenSplitLmkFile without keeping the specimens: the first of the two passes
// of the command line, with the same cursor, beep and messages. A QMX input
// is checked whole, and `shape` tells its second reading what it holds.
int CountSplitLmkFile(const RunContext& run, const RunFiles& files, std::optional<QmxLandmarkShape>& shape)
{
    BusyCursorGuard busy(run.platform);
    struct BeepAtEnd {
        Platform& platform;
        ~BeepAtEnd() { platform.beep(); }
    } beepAtEnd{run.platform};
    if (!IsLmkFileName(PathFromName(files.input))) {
        shape = batch::CheckQmxInputPass(run, files, 2);
        return shape->nRows;
    }
    // A large input is counted in two parts at once.
    std::size_t earlier = 0;
    std::size_t later = 0;
    SpecimenSinksInTwo sinks;
    sinks.first = [&earlier](std::unique_ptr<TSpecimen>) { ++earlier; };
    sinks.second = [&later](std::unique_ptr<TSpecimen>) { ++later; };
    sinks.dropSecond = [&later] { later = 0; };
    batch::ReadSpecimensPassInTwo(run, files, 0, 2, sinks);
    const std::size_t count = earlier + later;
    if (count == 0)
        throw ElmkException("File \"" + files.input + "\" was not read:\nit holds no specimens");
    if (count > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw ElmkException("File \"" + files.input + "\" holds too many specimens.");
    return static_cast<int>(count);
}

}  // namespace

void SaveSplitLmkGroupN(const RunContext& run, const RunFiles& files, const std::string& fileName,
                        std::span<const std::string> memo)
{
    run.list("@H..... Split LMK file .....");
    SaveGroupNFile(run, PathFromName(fileName), files.output, ParseGroupSizes(memo));
}

namespace {

std::vector<GroupSize> CheckSplit(const RunFiles& files, int nSpecimens, std::span<const std::string> memo)
{
    std::vector<GroupSize> sizes = ParseGroupSizes(memo);
    CheckGroupSizes(sizes, nSpecimens);
    const std::string base = SplitLmkBaseName(files.output);
    for (std::size_t k = 1; k <= sizes.size(); ++k)
        if (SameFile(SplitLmkGroupFileName(base, static_cast<int>(k)), files.input))
            throw ElmkException("Input and output files are the same.");
    return sizes;
}

void ListSplitSizes(const RunContext& run, std::span<const GroupSize> sizes)
{
    run.list("Split the LMK file into group sizes:");
    for (const GroupSize& g : sizes)
        run.list(fmt::format("{:3d}  {:5d}", g.line, g.size));
}

void ListGroupSaved(const RunContext& run, int k, const std::string& fileName)
{
    run.list(fmt::format("Submatrix {} saved to file: {}", k, fileName));
}

void ListSplitDone(const RunContext& run, std::size_t groups, const std::string& base)
{
    run.list(fmt::format("{} data sets saved to separate files with\nfile names based on: {}", groups, base));
}

// The group files of a split written one specimen at a time, each to its
// replacement file; the text of a large group is made on a second thread.
class GroupFiles {
public:
    using Saved = std::function<void(int group, const std::string& fileName)>;

    /// Starts the first group; `saved` hears of each group once complete.
    GroupFiles(const RunContext& run, const std::string& base, std::span<const GroupSize> sizes, Saved saved)
        : run_(run), base_(base), sizes_(sizes), saved_(std::move(saved))
    {
        start();
    }

    /// Writes `specimen` to the first group with room, ending the full ones
    /// before it; false, and nothing written, when every group is full.
    bool take(std::unique_ptr<TSpecimen> specimen)
    {
        while (inGroup_ == sizes_[k_ - 1].size) {
            if (k_ == sizes_.size())
                return false;
            end();
            start();
        }
        if (text_) {
            text_->write(std::move(specimen));
        } else {
            one_.Add(std::move(specimen));
            WriteLmkFile(*file_, one_, run_.format);
            one_.Clear();
        }
        ++inGroup_;
        return true;
    }

    /// Ends the groups the specimens filled; false when one is left short.
    bool finish()
    {
        while (file_) {
            if (inGroup_ != sizes_[k_ - 1].size)
                return false;
            end();
            if (k_ < sizes_.size())
                start();
        }
        return true;
    }

    /// The completed groups, to be committed together.
    std::vector<ReplacementFile>& written() { return written_; }

private:
    void start()
    {
        ++k_;
        fileName_ = SplitLmkGroupFileName(base_, static_cast<int>(k_));
        file_.emplace(PathFromName(fileName_));
        file_->setPlatform(run_.platform);
        if (sizes_[k_ - 1].size >= 4096)
            text_.emplace([this](std::string_view lines) { file_->write(lines); }, run_.format);
        inGroup_ = 0;
    }
    void end()
    {
        if (text_) {
            text_->finish();
            text_.reset();
        }
        written_.push_back(file_->finish());
        file_.reset();
        saved_(static_cast<int>(k_), fileName_);
    }

    const RunContext& run_;
    const std::string& base_;
    std::span<const GroupSize> sizes_;
    Saved saved_;
    std::vector<ReplacementFile> written_;
    std::string fileName_;
    std::optional<TextWriter> file_;
    std::optional<batch::PipelinedLmkOutput> text_;  // after file_: ends first
    TdataList one_;
    std::size_t k_ = 0;      // groups started
    long long inGroup_ = 0;  // specimens written to group k_
};

// Create from the file itself, one specimen at a time: the second pass of
// RunSplitLmkFile, after the first counted the specimens. Each group is
// written as its specimens are read; listing and messages are those of
// CreateSplitLmkFile on the whole list.
void StreamSplitLmkFile(const RunContext& run, const RunFiles& files, int nSpecimens,
                        std::span<const std::string> memo, const std::optional<QmxLandmarkShape>& shape)
{
    const std::vector<GroupSize> sizes = CheckSplit(files, nSpecimens, memo);
    ListSplitSizes(run, sizes);

    const std::string base = SplitLmkBaseName(files.output);
    GroupFiles groups(run, base, sizes, [&run](int k, const std::string& name) { ListGroupSaved(run, k, name); });
    const batch::SpecimenTaker take = [&](std::unique_ptr<TSpecimen> specimen) {
        if (!groups.take(std::move(specimen)))
            batch::ThrowInputChanged(files);
    };
    if (shape)
        batch::ReadQmxInputPass(run, files, *shape, 1, 2, take);
    else
        batch::ReadSpecimensPass(run, files, 1, 2, take);
    if (!groups.finish())
        batch::ThrowInputChanged(files);
    CommitGroups(groups.written());
    ListSplitDone(run, sizes.size(), base);
}

}  // namespace

void CreateSplitLmkFile(const RunContext& run, const RunFiles& files, TdataList& data,
                        std::span<const std::string> memo)
{
    const std::vector<GroupSize> sizes = CheckSplit(files, data.Count(), memo);
    ListSplitSizes(run, sizes);

    const std::string base = SplitLmkBaseName(files.output);
    std::vector<ReplacementFile> written;
    std::size_t first = 0;
    int k = 0;
    for (const GroupSize& g : sizes) {
        ++k;
        const std::string fileName = SplitLmkGroupFileName(base, k);
        written.push_back(WriteGroup(run, fileName, data, first, static_cast<std::size_t>(g.size)));
        first += static_cast<std::size_t>(g.size);
        ListGroupSaved(run, k, fileName);
    }
    CommitGroups(written);
    ListSplitDone(run, sizes.size(), base);
}

namespace {

// The given sizes of an LMK input, when they can be split by in one
// reading: none negative and at least one specimen in all.
std::optional<std::vector<GroupSize>> SizesForOneReading(const RunFiles& files, const SplitLmkFileOptions& options)
{
    if (!options.memo || !options.loadGroupN.empty() || !IsLmkFileName(PathFromName(files.input)))
        return std::nullopt;
    std::vector<GroupSize> sizes;
    try {
        sizes = ParseGroupSizes(*options.memo);
    } catch (const std::exception&) {
        return std::nullopt;  // refused after the count, as ever
    }
    long long sum = 0;
    for (const GroupSize& g : sizes) {
        if (g.size < 0)
            return std::nullopt;
        sum += g.size;
    }
    if (sum < 1)
        return std::nullopt;
    return sizes;
}

// Split by given sizes in one reading: each group is written to its
// replacement file while the specimens are counted, and the sizes are
// checked against the count at the end. Nothing is listed, saved or
// replaced before that check, and a group that cannot be written is only
// reported after it, so listing, messages and files are those of a count
// followed by the groups.
void SplitLmkFileInOneReading(const RunContext& run, const RunFiles& files, const SplitLmkFileOptions& options,
                              const std::vector<GroupSize>& sizes)
{
    BusyCursorGuard busy(run.platform);
    const std::string base = SplitLmkBaseName(files.output);
    std::optional<GroupFiles> groups;
    std::exception_ptr writeError;
    int saved = 0;
    std::size_t count = 0;
    bool complete = false;
    // Runs a step of writing unless one failed before; the rest is counted.
    auto attempt = [&](const auto& step) {
        if (writeError)
            return;
        try {
            step();
        } catch (const FileError&) {
            writeError = std::current_exception();
            groups.reset();
        }
    };
    {
        struct BeepAtEnd {
            Platform& platform;
            ~BeepAtEnd() { platform.beep(); }
        } beepAtEnd{run.platform};
        attempt([&] { groups.emplace(run, base, sizes, [&saved](int, const std::string&) { ++saved; }); });
        // Past the last group only the count goes on.
        batch::ReadSpecimensPass(run, files, 0, 1, [&](std::unique_ptr<TSpecimen> specimen) {
            ++count;
            attempt([&] { groups->take(std::move(specimen)); });
        });
        attempt([&] { complete = groups->finish(); });
    }
    if (count == 0)
        throw ElmkException("File \"" + files.input + "\" was not read:\nit holds no specimens");
    if (count > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw ElmkException("File \"" + files.input + "\" holds too many specimens.");
    CheckSplit(files, static_cast<int>(count), *options.memo);
    if (!options.saveGroupN.empty())
        SaveSplitLmkGroupN(run, files, options.saveGroupN, *options.memo);
    ListSplitSizes(run, sizes);
    for (int g = 1; g <= saved; ++g)
        ListGroupSaved(run, g, SplitLmkGroupFileName(base, g));
    if (writeError)
        std::rethrow_exception(writeError);
    if (!complete)
        batch::ThrowInputChanged(files);  // never, once the sizes checked out
    CommitGroups(groups->written());
    ListSplitDone(run, sizes.size(), base);
}

}  // namespace

void RunSplitLmkFile(const RunContext& run, const RunFiles& files, const SplitLmkFileOptions& options)
{
    if (const auto sizes = SizesForOneReading(files, options)) {
        SplitLmkFileInOneReading(run, files, options, *sizes);
        return;
    }
    // Otherwise the input is read twice instead of held: a first pass counts
    // the specimens the sizes are checked against, a second writes the groups.
    std::optional<QmxLandmarkShape> shape;
    const int nSpecimens = CountSplitLmkFile(run, files, shape);
    std::vector<std::string> memo =
        options.memo ? *options.memo : std::vector<std::string>{std::to_string(nSpecimens)};
    if (!options.loadGroupN.empty())
        memo = LoadGroupNFile(run, PathFromName(options.loadGroupN), nSpecimens);
    CheckSplit(files, nSpecimens, memo);
    if (!options.saveGroupN.empty())
        SaveSplitLmkGroupN(run, files, options.saveGroupN, memo);
    StreamSplitLmkFile(run, files, nSpecimens, memo, shape);
}

}  // namespace marlix::ops
