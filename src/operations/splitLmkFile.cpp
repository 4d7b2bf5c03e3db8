#include "operations/splitLmkFile.h"

#include "formats/lmk_file.h"
#include "formats/text_reader.h"
#include "formats/text_writer.h"
#include "model/lmkcomm.h"
#include "model/platform.h"
#include "operations/groupSizes.h"
#include "operations/landmarkInput.h"
#include "model/file_paths.h"

#include <fmt/format.h>

#include <filesystem>
#include <system_error>

namespace marlix::ops {

namespace {

bool SameFile(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    std::error_code ec;
    return std::filesystem::equivalent(PathFromName(a), PathFromName(b), ec) && !ec;
}

// Writes specimens [first, first + count) of `data` to `fileName`. The
// specimens are lent to a group list and always given back.
void WriteGroup(const RunContext& run, const std::string& fileName, TdataList& data, std::size_t first,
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
    file.close();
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

void SaveSplitLmkGroupN(const RunContext& run, const RunFiles& files, const std::string& fileName,
                        std::span<const std::string> memo)
{
    run.list("@H..... Split LMK file .....");
    SaveGroupNFile(run, PathFromName(fileName), files.output, ParseGroupSizes(memo));
}

namespace {

std::vector<GroupSize> CheckSplit(const RunFiles& files, const TdataList& data, std::span<const std::string> memo)
{
    std::vector<GroupSize> sizes = ParseGroupSizes(memo);
    CheckGroupSizes(sizes, data.Count());
    const std::string base = SplitLmkBaseName(files.output);
    for (std::size_t k = 1; k <= sizes.size(); ++k)
        if (SameFile(SplitLmkGroupFileName(base, static_cast<int>(k)), files.input))
            throw ElmkException("Input and output files are the same.");
    return sizes;
}

}  // namespace

void CreateSplitLmkFile(const RunContext& run, const RunFiles& files, TdataList& data,
                        std::span<const std::string> memo)
{
    const std::vector<GroupSize> sizes = CheckSplit(files, data, memo);
    run.list("Split the LMK file into group sizes:");
    for (const GroupSize& g : sizes)
        run.list(fmt::format("{:3d}  {:5d}", g.line, g.size));

    const std::string base = SplitLmkBaseName(files.output);
    std::size_t first = 0;
    int k = 0;
    for (const GroupSize& g : sizes) {
        ++k;
        const std::string fileName = SplitLmkGroupFileName(base, k);
        WriteGroup(run, fileName, data, first, static_cast<std::size_t>(g.size));
        first += static_cast<std::size_t>(g.size);
        run.list(fmt::format("Submatrix {} saved to file: {}", k, fileName));
    }
    run.list(fmt::format("{} data sets saved to separate files with\nfile names based on: {}", sizes.size(),
                              base));
}

void RunSplitLmkFile(const RunContext& run, const RunFiles& files, const SplitLmkFileOptions& options)
{
    const std::unique_ptr<TdataList> data = OpenSplitLmkFile(run, files);
    const int nSpecimens = data->Count();
    std::vector<std::string> memo =
        options.memo ? *options.memo : std::vector<std::string>{std::to_string(nSpecimens)};
    if (!options.loadGroupN.empty())
        memo = LoadGroupNFile(run, PathFromName(options.loadGroupN), nSpecimens);
    CheckSplit(files, *data, memo);
    if (!options.saveGroupN.empty())
        SaveSplitLmkGroupN(run, files, options.saveGroupN, memo);
    CreateSplitLmkFile(run, files, *data, memo);
}

}  // namespace marlix::ops
