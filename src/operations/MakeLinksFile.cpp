#include "operations/MakeLinksFile.h"

#include "formats/qmx_reader.h"
#include "formats/text_reader.h"
#include "formats/text_writer.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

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

void WriteLinksFile(TextWriter& f, const TLinkList& links)
{
    f.writeLine("\" links file");
    f.writeLine(fmt::format("1 {} 2 0", links.size()));
    for (const Link& link : links)
        f.writeLine(fmt::format("{} {}", link.from, link.to));
}

std::string FileNotFoundMessage(const std::string& fileName)
{
    return fmt::format("File not found,bad name? ({})", fileName);
}

int LandmarkCell(const std::string& cell, std::string_view what, int row, int p)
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
        std::optional<TextReader> file;
        try {
            file.emplace(fileName);
        } catch (const FileError&) {
            throw ElmkException(FileNotFoundMessage(fileName));
        }
        ReadQmxMatrix(*file, fmt, matrix);
    }
    if (matrix.nCols != 2)
        throw ElmkException("Links file must have 2 columns.");
    if (matrix.missingFlag != 0)
        throw ElmkException("Links file must not have missing values.");
    TLinkList links;
    for (int r = 1; r <= matrix.nRows; ++r) {
        const auto row = static_cast<std::size_t>(r);
        const int from = LandmarkCell(std::string(matrix.cells(row, 1)), "Links", r, p);
        const int to = LandmarkCell(std::string(matrix.cells(row, 2)), "Links", r, p);
        links.push_back(Link{from, to});
    }
    return links;
}

void CreateLinksFile(const TLinkList& links, const std::string& inputFileName,
                     const std::string& outputFileName, const AddProc& listing)
{
    listing("Creating new file");
    listing("From file: " + inputFileName);
    listing("Links:");
    TextWriter f(outputFileName);
    WriteLinksFile(f, links);
    f.close();
    listing("File saved to: " + outputFileName);
}

}  // namespace marlix::ops
