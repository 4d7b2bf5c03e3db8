/*
 * Edits a list of landmark pairs and carries it to and from a matrix file of two columns. A run
 * reads the input for its landmark count p, starts from the links of an optional file, adds the
 * option links by the rule a drag follows, and writes the result. The caller owns the list and
 * passes it in; nothing is kept between calls.
 */
#include "operations/MakeLinksFile.h"

#include "formats/qmx_reader.h"
#include "formats/text_reader.h"
#include "formats/text_writer.h"
#include "model/platform.h"
#include "model/specimen.h"
#include "operations/groupSizes.h"
#include "operations/landmarkInput.h"
#include "operations/segments.h"
#include "model/file_paths.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>

namespace marlix::ops {

TLinkAdd AddDraggedLink(TLinkList& links, int start, int end)
{
    if (start <= 0 || end <= 0 || end == start)
        return TLinkAdd::NoLink;
    // Ordering the new pair makes 5-2 and 2-5 both 2-5, so the search finds either one. Stored
    // links are compared as they stand.
    const Link link{std::min(start, end), std::max(start, end)};
    if (std::find(links.begin(), links.end(), link) != links.end())
        return TLinkAdd::Duplicate;
    links.push_back(link);
    return TLinkAdd::Added;
}

void DeleteLink(TLinkList& links, int hit)
{
    DeleteSegment(links, hit);
}

void DeleteLastLink(TLinkList& links)
{
    DeleteLastSegment(links);
}

std::string LinkCountText(const TLinkList& links)
{
    return SegmentCountText("links", links.size());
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
    SegmentRows rows;
    // The column order, from and then to, is the one ReadLinksFile takes back by index.
    for (const Link& link : links)
        rows.push_back({link.from, link.to});
    WriteSegmentsFile(f, "\" links file", 2, rows);
}

int LandmarkCell(std::string_view cell, std::string_view what, int row, int p)
{
    const int value = StrToInt(cell);
    // Both ends of 1..p are accepted; with p = 0 every number is refused. The row serves only the
    // message.
    if (value < 1 || value > p)
        throw ElmkException(
            fmt::format("{} point no. {} ({})\nis out of range (1 - {}).", what, row, value, p));
    return value;
}

TLinkList ReadLinksFile(const RunContext& run, const std::string& fileName, int p)
{
    TLinkList links;
    for (const std::vector<int>& row : ReadSegmentsFile(run, fileName, p, 2, "Links"))
        links.push_back(Link{row[0], row[1]});
    return links;
}

void CreateMakeLinksFile(const RunContext& run, const RunFiles& files, const TLinkList& links)
{
    // WriteLinksFile checks this too, but only after the listing lines and the creation of the
    // writer.
    CheckAnyLinks(links);
    run.list("Creating new file");
    run.list("From file: " + files.input);
    run.list("Links:");
    TextWriter f(PathFromName(files.output));
    f.setPlatform(run.platform);
    WriteLinksFile(f, links);
    // Closing comes before the last listing line, so an error raised here keeps the file from
    // being reported as saved.
    f.close();
    run.list("File saved to: " + files.output);
}

DialogInput OpenMakeLinksFile(const RunContext& run, const RunFiles& files)
{
    return ReadDialogInput(run, files.input);
}

TLinkList LoadLinks(const RunContext& run, const std::string& fileName, int p)
{
    run.list("@H..... Make links file .....");
    run.list("Links file: " + fileName);
    return ReadLinksFile(run, fileName, p);
}

void RunMakeLinksFile(const RunContext& run, const RunFiles& files, const MakeLinksOptions& options)
{
    const int p = OpenMakeLinksFile(run, files).p;
    TLinkList links;
    // Loaded links go in first, so that an option link repeating one of them counts as a
    // duplicate.
    if (!options.load.empty())
        links = LoadLinks(run, options.load, p);
    int number = 0;
    for (const Link& link : options.links) {
        // Counts option links from 1, skipped duplicates included and loaded links left out.
        ++number;
        for (int n : {link.from, link.to})
            if (n < 1 || n > p)
                throw ElmkException(
                    fmt::format("Link no. {} ({})\nis out of range (1 - {}).", number, n, p));
        // AddDraggedLink would answer NoLink here, which the loop below does not report, so the
        // link would vanish silently.
        if (link.from == link.to)
            throw ElmkException(fmt::format("Link no. {} joins landmark {} to itself.", number, link.from));
        if (AddDraggedLink(links, link.from, link.to) == TLinkAdd::Duplicate)
            run.platform.showError(fmt::format("{} ({}-{})", DuplicateLinkMessage, link.from, link.to));
    }
    CreateMakeLinksFile(run, files, links);
}

}  // namespace marlix::ops
