// plot on the command line: the SVG of both layouts, paging, picked
// specimens, links, the exit statuses, and every real file drawn.

#include "support/cli_runner.h"
#include "support/files.h"
#include "support/lmk_support.h"
#include "support/patterns.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using marlix::test::ReadBytes;
using marlix::test::runCli;

/// The element names of `svg` when its tags nest properly and it is one
/// <svg> element after the XML declaration; "" otherwise. We write no
/// comments, CDATA or processing instructions besides the declaration.
std::string WellFormed(const std::string& svg)
{
    // rfind from position 0 can match only at the very start, so this is a prefix test that does
    // not search the rest of the text.
    if (svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<svg ", 0) != 0)
        return "";
    std::vector<std::string> open;
    std::size_t at = svg.find("<svg ");
    int roots = 0;
    while (at != std::string::npos) {
        const std::size_t end = svg.find('>', at);
        if (end == std::string::npos)
            return "";
        const std::string tag = svg.substr(at + 1, end - at - 1);
        // A '<' before the closing '>' means that the tag before it was never closed.
        if (tag.empty() || tag.find('<') != std::string::npos)
            return "";
        // `open` is a stack of the elements not yet closed: a closing tag must name its top, so
        // <g><text></g> fails at </g>. A tag ending in '/' closes itself and never enters the
        // stack.
        if (tag[0] == '/') {
            if (open.empty() || open.back() != tag.substr(1))
                return "";
            open.pop_back();
        } else if (tag.back() != '/') {
            if (open.empty())
                ++roots;
            // The name ends at the first space. Without one, find gives npos and substr takes the
            // whole tag, as for <g>.
            open.push_back(tag.substr(0, tag.find(' ')));
        }
        const std::size_t next = svg.find('<', end);
        // Character data holds no raw '&' except entities.
        const std::string text = svg.substr(end + 1, (next == std::string::npos ? svg.size() : next) - end - 1);
        // The lookahead rejects an '&' that does not start one of the five named entities, so
        // "a&amp;b" passes, while "a&b" and a numeric reference such as "&#233;" fail.
        if (std::regex_search(text, std::regex("&(?!(amp|lt|gt|quot|apos);)")))
            return "";
        at = next;
    }
    // An element still open at the end or a second root gives the empty string. Success is the
    // fixed word "ok", which the tests compare with.
    return open.empty() && roots == 1 ? "ok" : "";
}

// The search resumes one character after each match, so overlapping matches count too: "aa" occurs
// twice in "aaa".
int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class Plot : public testing::Test {
protected:
    std::string write(const std::string& name, const std::string& text) const { return temp.write(name, text); }
    marlix::test::TempDir temp;
    // Initialised from `temp`, so it must stay declared after it: members are initialised in the
    // order of their declaration.
    std::string out = temp / "out.svg";
};

TEST_F(Plot, GridDrawsEachSpecimenWithItsNumberNameAndLandmarkNumbers)
{
    // The three specimens cover the caption's cases: an ID with characters that XML must escape,
    // an image path but no ID, and neither, where the number stands alone.
    const std::string in = write("in.lmk", "LM=3\n0 0\n4 0\n0 3\nID=a&b <c>\n"
                                           "LM=3\n1 1\n2 1\n1 2\nIMAGE=C:\\photos\\w\xe9.jpg\n"
                                           "LM=2\n0 0\n1 1\n");
    const auto r = runCli({"plot", in, out});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, in + ": 3 specimens drawn to " + out + "\n");
    const std::string svg = ReadBytes(out);
    EXPECT_EQ(WellFormed(svg), "ok") << svg;
    EXPECT_THAT(svg, testing::HasSubstr("viewBox=\"0 0 "));
    EXPECT_THAT(svg, testing::HasSubstr(">1  a&amp;b &lt;c&gt;</text>"));
    EXPECT_THAT(svg, testing::HasSubstr(">2  w\xc3\xa9.jpg</text>"));  // Latin-1 byte as UTF-8
    EXPECT_THAT(svg, testing::HasSubstr(">3</text>"));
    // One circle for each landmark: 3 + 3 + 2.
    EXPECT_EQ(Count(svg, "<circle "), 8);
    EXPECT_EQ(Count(svg, "<g class=\"lmno\">"), 3);
}

TEST_F(Plot, OverlayMarksThePlantedFaultsAndDrawsLinksOnTheConsensus)
{
    // The specimen added at the end becomes number 21. Its 3 landmarks do not match the 12 of the
    // others, so it is reported and left out while the run still succeeds.
    const std::string in = write("in.lmk", marlix::test::NoisyCopiesLmk(true) + "LM=3\n1 1\n2 1\n1 2\nID=odd\n");
    const std::string links = write("links.qmx", "\" links file\r\n1 2 2 0\r\n1 2\r\n2 3\r\n");
    const auto r = runCli({"plot", "--layout", "overlay", "--links", links, in, out});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, in + ": left out of the alignment: specimen 21 (odd): 3 landmarks, while 20 of 21 specimens have 12\n" + in +
                         ": 20 specimens drawn to " + out + "\n");
    const std::string svg = ReadBytes(out);
    EXPECT_EQ(WellFormed(svg), "ok");
    EXPECT_THAT(svg, testing::HasSubstr("specimen 5 (W05): landmarks 3 and 8 look swapped</text>"));
    EXPECT_THAT(svg, testing::HasSubstr("specimen 12 (W12): landmark 6 is far from its consensus position</text>"));
    EXPECT_THAT(svg, testing::HasSubstr("specimen 21 (odd): left out, 3 landmarks, while 20 of 21 specimens have 12</text>"));
    EXPECT_EQ(Count(svg, "<text "), 1 + 1 + 3 + 12);  // title, summary, two findings and one left out, consensus numbers
    // The group must hold exactly two lines, one for each row of the links file (1 2 and 2 3), and
    // nothing else.
    EXPECT_THAT(svg, marlix::test::ContainsPattern("<g class=\"conslink\">\r\n(<line [^>]*/>\r\n){2}</g>"));
    EXPECT_THAT(svg, marlix::test::ContainsPattern("<g class=\"swapped\">\r\n(<circle [^>]*/>\r\n){1}</g>"));
}

TEST_F(Plot, PagesAndPickedSpecimens)
{
    const std::string in = write("in.lmk", marlix::test::NoisyCopiesLmk(false));
    // With 6 to a page, 20 specimens take 4 pages (6, 6, 6 and 2), and page 2 holds numbers 7 to
    // 12.
    auto r = runCli({"plot", "--per-page", "6", "--page", "2", in, out});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, in + ": 6 specimens drawn (page 2 of 4) to " + out + "\n");
    std::string svg = ReadBytes(out);
    EXPECT_THAT(svg, testing::HasSubstr("in.lmk: specimens 7-12 of 20, page 2 of 4</text>"));
    EXPECT_EQ(Count(svg, "<g class=\"caption\">"), 6);
    EXPECT_THAT(svg, testing::HasSubstr(">7  W07</text>"));
    // W06 is the last specimen of page 1, so a page starting one too early would show it.
    EXPECT_THAT(svg, testing::Not(testing::HasSubstr("W06")));

    // The list has a space, a repeated number and descending order. The checks below expect file
    // order, with 3 before 20, and each specimen drawn once.
    r = runCli({"plot", "--specimens", "20, 3,3", in, out});
    ASSERT_EQ(r.status, 0) << r.err;
    svg = ReadBytes(out);
    const auto third = svg.find(">3  W03</text>");
    ASSERT_NE(third, std::string::npos);
    EXPECT_NE(svg.find(">20  W20</text>", third), std::string::npos);
    // Two specimens of 12 landmarks each. Drawing the repeated 3 again would make 36.
    EXPECT_EQ(Count(svg, "<circle "), 24);
}

TEST_F(Plot, RefusalsKeepTheOldOutput)
{
    const std::string in = write("in.lmk", marlix::test::NoisyCopiesLmk(false));
    // LM=3 promises three coordinate lines, but only one comes before the FOO line.
    const std::string bad = write("bad.lmk", "LM=3\n0 0\nFOO=1\n");
    // The second link end, 13, lies past the 12 landmarks of the input.
    const std::string badLinks = write("links.qmx", "\" links file\r\n1 1 2 0\r\n1 13\r\n");
    marlix::test::WriteBytes(out, "old");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    // Status 1 goes with a run refused over its files or what they hold, such as specimen 21 of
    // 20. Status 2 goes with options or arguments not accepted in themselves, such as page 0.
    const Case cases[] = {
        {{"plot", bad, out}, 1, "Error in reading coordinates"},
        {{"plot", "--specimens", "2,21", in, out}, 1, "Specimen 21 is not in the file (it has 20 specimens).\n"},
        {{"plot", "--page", "3", in, out}, 1, "Page 3 is past the last page, 1.\n"},
        {{"plot", "--links", badLinks, in, out}, 1, "Links"},
        {{"plot", in, in}, 1, "Input and output files are the same.\n"},
        {{"plot", "--specimens", "1,x", in, out}, 2, "--specimens: 'x' is not a specimen number\n"},
        {{"plot", "--layout", "pie", in, out}, 2, "--layout"},
        {{"plot", "--per-page", "1001", in, out}, 2, "--per-page"},
        {{"plot", in}, 2, "OUTPUT"},
        // Ranges a user can read, not one up to the largest real number.
        {{"plot", "--page", "0", in, out}, 2, "--page: must be 1 or more\n"},
        {{"plot", "--page", "-99999999999999999999", in, out}, 2, "--page: must be 1 or more\n"},
        {{"plot", "--overlay-specimens", "0", in, out}, 2, "--overlay-specimens: must be 1 or more\n"},
        {{"plot", "--overlay-specimens", "-1", in, out}, 2, "--overlay-specimens: must be 1 or more\n"},
        // An option the layout would ignore is refused.
        {{"plot", "--layout", "overlay", "--page", "1", in, out}, 2,
         "--page chooses a page of the grid: it cannot go with --layout overlay\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const auto r = runCli(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_THAT(r.err, testing::HasSubstr(c.err));
        // The bound catches a refusal that drags a long text, such as a full option listing,
        // behind its message.
        EXPECT_LT(r.err.size(), 300u) << r.err;
        // The old bytes are written once before the loop, so a case that touched the output would
        // also fail the cases after it.
        EXPECT_EQ(ReadBytes(out), "old");
    }
}

TEST_F(Plot, ANameAskingForAnotherFormThanSvgIsRefusedAndOneSpecimenIsOne)
{
    const std::string in = write("in.lmk", "LM=3\n0 0\n4 0\n0 3\nLM=3\n1 1\n2 1\n1 2\n");
    for (const char* name : {"out.png", "out.PDF", "out.jpeg"}) {
        SCOPED_TRACE(name);
        const std::string picture = temp / name;
        const auto r = runCli({"plot", in, picture});
        EXPECT_EQ(r.status, 1);
        // substr(1) drops the dot and would throw on an empty extension, so each name in the list
        // needs one.
        const std::string form = fs::path(name).extension().string().substr(1);
        std::string upper;
        // toupper is undefined for negative values, hence the cast to unsigned char. "jpeg"
        // becomes "JPEG", and "PDF" stays as it is.
        for (const char c : form)
            upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(r.err, "A plot is written as SVG only, not as " + upper + ": give \"" + picture +
                             "\" a name ending in .svg.\n");
        EXPECT_FALSE(fs::exists(picture));
    }
    // Any other name is written as before.
    const std::string plain = temp / "picture";
    // A name without an extension asks for no other form, so it gets the SVG.
    EXPECT_EQ(runCli({"plot", in, plain}).status, 0);
    EXPECT_EQ(WellFormed(ReadBytes(plain)), "ok");

    const auto one = runCli({"plot", "--specimens", "2", in, out});
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(one.out, in + ": 1 specimen drawn to " + out + "\n");
}

TEST(PlotRealData, EveryReadableFileIsAlignedDrawnAndChecked)
{
    if (!fs::is_directory(MARLIX_REAL_DATA_DIR))
        GTEST_SKIP() << "no real data in " << MARLIX_REAL_DATA_DIR;
    marlix::test::TempDir temp;
    const std::string out = temp / "out.svg";
    int files = 0;
    for (const auto& entry : fs::directory_iterator(MARLIX_REAL_DATA_DIR)) {
        // The comparison is case-sensitive: a file ending in .LMK is passed over and not counted.
        if (entry.path().extension() != ".lmk")
            continue;
        ++files;
        const std::string in = marlix::NameFromPath(entry.path());
        SCOPED_TRACE(in);
        const auto check = runCli({"check", "--outliers", in});
        // The counts may be any numbers, so a file in which check finds errors still passes. What
        // matters is that the summary appears and speaks of one file.
        EXPECT_THAT(check.out, marlix::test::ContainsPattern("files: 1, specimens: [0-9]+, errors: [0-9]+, warnings: [0-9]+\n$"));
        // The status of info tells whether the reader accepts this file, and plot must end with
        // the same status in both layouts.
        const auto info = runCli({"info", in});
        for (const char* layout : {"grid", "overlay"}) {
            SCOPED_TRACE(layout);
            const auto r = runCli({"plot", "--layout", layout, in, out});
            // A file the reader refuses is refused with its message; any other is drawn.
            EXPECT_EQ(r.status, info.status) << r.err;
            // `out` is shared by all files and layouts, so after a refusal it may still hold an
            // earlier drawing. It is read only when this file was accepted.
            if (info.status == 0)
                EXPECT_EQ(WellFormed(ReadBytes(out)), "ok");
            else
                EXPECT_FALSE(r.err.empty());
        }
    }
    // Without a minimum, a folder that exists but holds few or no .lmk files would pass with
    // almost nothing checked.
    EXPECT_GE(files, 20);
}

}  // namespace
