#include "operations/splitLmkFile.h"

#include "formats/lmk_file.h"
#include "formats/text_reader.h"
#include "formats/text_writer.h"
#include "model/lmkcomm.h"
#include "model/platform.h"
#include "operations/groupSizes.h"
#include "operations/landmarkInput.h"
#include "shell/marlix_globals.h"

#include <fmt/format.h>

#include <filesystem>
#include <system_error>

namespace marlix {

namespace {

bool SameFile(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

// Writes specimens [first, first + count) of `data` to `fileName`. The
// specimens are lent to a group list and always given back.
void WriteGroup(const std::string& fileName, TdataList& data, std::size_t first, std::size_t count,
                NumberFormat format)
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

    try {
        TextWriter file(fileName);
        WriteLmkFile(file, group, format);
        file.close();
    } catch (...) {
        std::error_code ec;
        std::filesystem::remove(fileName, ec);
        throw;
    }
}

struct ReleaseInputData {
    MarlixState& state;
    ~ReleaseInputData() { state.InputData.reset(); }
};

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

SplitLmkFileInfo OpenSplitLmkFile(MarlixState& state)
{
    state.InputData.reset();
    {
        BusyCursorGuard busy;
        struct BeepAtEnd {
            ~BeepAtEnd() { platform().beep(); }
        } beepAtEnd;
        try {
            TextReader probe(state.InputFileName);
        } catch (const FileError&) {
            throw ElmkException(fmt::format("File not found,bad name? ({})", state.InputFileName));
        }
        state.InputData = ReadLandmarkInput(state);
    }
    SplitLmkFileInfo info;
    info.nSpecimens = state.InputData->Count();
    info.nLM = state.InputData->empty() ? 0 : state.InputData->Items(0).nLM();
    return info;
}

void SaveSplitLmkGroupN(MarlixState& state, const std::string& fileName, std::span<const std::string> memo)
{
    state.Listing("@H..... Split LMK file .....");
    SaveGroupNFile(fileName, state.OutputFileName, ParseGroupSizes(memo), state.Listing);
}

namespace {

std::vector<GroupSize> CheckSplit(const MarlixState& state, std::span<const std::string> memo)
{
    if (!state.InputData)
        throw ElmkException("No input data.");
    std::vector<GroupSize> sizes = ParseGroupSizes(memo);
    CheckGroupSizes(sizes, state.InputData->Count());
    const std::string base = SplitLmkBaseName(state.OutputFileName);
    for (std::size_t k = 1; k <= sizes.size(); ++k)
        if (SameFile(SplitLmkGroupFileName(base, static_cast<int>(k)), state.InputFileName))
            throw ElmkException("Input and output files are the same.");
    return sizes;
}

}  // namespace

void CreateSplitLmkFile(MarlixState& state, std::span<const std::string> memo)
{
    const std::vector<GroupSize> sizes = CheckSplit(state, memo);
    state.Listing("Split the LMK file into group sizes:");
    for (const GroupSize& g : sizes)
        state.Listing(fmt::format("{:3d}  {:5d}", g.line, g.size));

    const std::string base = SplitLmkBaseName(state.OutputFileName);
    std::size_t first = 0;
    int k = 0;
    for (const GroupSize& g : sizes) {
        ++k;
        const std::string fileName = SplitLmkGroupFileName(base, k);
        WriteGroup(fileName, *state.InputData, first, static_cast<std::size_t>(g.size), state.numberFormat());
        first += static_cast<std::size_t>(g.size);
        state.Listing(fmt::format("Submatrix {} saved to file: {}", k, fileName));
    }
    state.Listing(fmt::format("{} data sets saved to separate files with\nfile names based on: {}", sizes.size(),
                              base));
}

void SplitLmkFile(MarlixState& state, const SplitLmkFileOptions& options)
{
    ReleaseInputData release{state};
    const SplitLmkFileInfo info = OpenSplitLmkFile(state);
    std::vector<std::string> memo =
        options.memo ? *options.memo : std::vector<std::string>{std::to_string(info.nSpecimens)};
    if (!options.loadGroupN.empty())
        memo = LoadGroupNFile(options.loadGroupN, state.numberFormat(), info.nSpecimens, state.Listing);
    CheckSplit(state, memo);
    if (!options.saveGroupN.empty())
        SaveSplitLmkGroupN(state, options.saveGroupN, memo);
    CreateSplitLmkFile(state, memo);
}

}  // namespace marlix
