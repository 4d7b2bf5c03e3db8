#include "operations/MakeLinksFile.h"

#include "formats/qmx_reader.h"
#include "formats/text_reader.h"
#include "formats/text_writer.h"
#include "model/platform.h"
#include "model/specimen.h"
#include "operations/groupSizes.h"
#include "operations/landmarkInput.h"
#include "model/file_names.h"
#include "shell/marlix_globals.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>

namespace marlix::ops {

TLinkAdd AddDraggedLink(TLinkList& links, int start, int end)
{
    if (start <= 0 || end <= 0 || end == start)
        return TLinkAdd::NoLink;
    const Link link{std::min(start, end), std::max(start, end)};
    if (std::find(links.begin(), links.end(), link) != links.end())
        return TLinkAdd::Duplicate;
    links.push_back(link);
    return TLinkAdd::Added;
}

void DeleteLink(TLinkList& links, int hit)
{
    if (hit >= 1 && hit <= static_cast<int>(links.size()))
        links.erase(links.begin() + (hit - 1));
}

void DeleteLastLink(TLinkList& links)
{
    if (!links.empty())
        links.pop_back();
}

std::string LinkCountText(const TLinkList& links)
{
    return fmt::format("Num. links = {}", links.size());
}

namespace {

// A matrix of no rows does not read back, so an empty list is never written.
void CheckAnyLinks(const TLinkList& links)
{
    if (links.empty())
        throw ElmkException(std::string(NoLinksMessage));
}

}  // namespace

void WriteLinksFile(TextWriter& f, const TLinkList& links)
{
    CheckAnyLinks(links);
    f.writeLine("\" links file");
    f.writeLine(fmt::format("1 {} 2 0", links.size()));
    for (const Link& link : links)
        f.writeLine(fmt::format("{} {}", link.from, link.to));
}

int LandmarkCell(std::string_view cell, std::string_view what, int row, int p)
{
    const int value = StrToInt(cell);
    if (value < 1 || value > p)
        throw ElmkException(
            fmt::format("{} point no. {} ({})\nis out of range (1 - {}).", what, row, value, p));
    return value;
}

TLinkList ReadLinksFile(const std::string& fileName, int p, const NumberFormat& fmt)
{
    QmxMatrix matrix;
    {
        CheckCanOpen(fileName);
        TextReader file{std::filesystem::path(fileName)};
        ReadQmxMatrix(file, fmt, matrix);
    }
    if (matrix.nCols != 2)
        throw ElmkException("Links file must have 2 columns.");
    if (matrix.missingFlag != 0)
        throw ElmkException("Links file must not have missing values.");
    TLinkList links;
    for (int r = 1; r <= matrix.nRows; ++r) {
        const auto row = static_cast<std::size_t>(r);
        const int from = LandmarkCell(matrix.cells(row, 1), "Links", r, p);
        const int to = LandmarkCell(matrix.cells(row, 2), "Links", r, p);
        links.push_back(Link{from, to});
    }
    return links;
}

void CreateLinksFile(const TLinkList& links, const std::string& inputFileName,
                     const std::string& outputFileName, const AddProc& listing)
{
    CheckAnyLinks(links);
    listing("Creating new file");
    listing("From file: " + inputFileName);
    listing("Links:");
    TextWriter f(outputFileName);
    WriteLinksFile(f, links);
    f.close();
    listing("File saved to: " + outputFileName);
}

int OpenMakeLinks(MarlixState& state)
{
    return ReadDialogInput(state);
}

TLinkList LoadLinks(MarlixState& state, const std::string& fileName, int p)
{
    state.Listing("@H..... Make links file .....");
    state.Listing("Links file: " + fileName);
    return ReadLinksFile(fileName, p, state.numberFormat());
}

void CreateMakeLinks(MarlixState& state, const TLinkList& links)
{
    state.OutputDirectory = ExtractFileDir(state.OutputFileName);
    CreateLinksFile(links, state.InputFileName, state.OutputFileName, state.Listing);
    state.InputData.reset();
}

void RunMakeLinks(MarlixState& state, const MakeLinksOptions& options)
{
    const int p = OpenMakeLinks(state);
    TLinkList links;
    if (!options.load.empty())
        links = LoadLinks(state, options.load, p);
    int number = 0;
    for (const Link& link : options.links) {
        ++number;
        for (int n : {link.from, link.to})
            if (n < 1 || n > p)
                throw ElmkException(
                    fmt::format("Link no. {} ({})\nis out of range (1 - {}).", number, n, p));
        if (link.from == link.to)
            throw ElmkException(fmt::format("Link no. {} joins landmark {} to itself.", number, link.from));
        if (AddDraggedLink(links, link.from, link.to) == TLinkAdd::Duplicate)
            ShowError(fmt::format("{} ({}-{})", DuplicateLinkMessage, link.from, link.to));
    }
    CreateMakeLinks(state, links);
}

}  // namespace marlix::ops
