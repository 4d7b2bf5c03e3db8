/*
 * Checks how a list of links between point numbers is edited, written and read back. The LinkRules
 * tests work on a plain list in memory, which is the only state carried from one call to the next.
 * The LinksFile tests write a list to a QMX file in a temporary directory, one link per row in two
 * columns, and read files back with a highest point number that the entries must respect. Dragging
 * puts the smaller number first, while writing and reading keep a pair as it stands.
 */
#include "operations/MakeLinksFile.h"

#include "formats/qmx_reader.h"
#include "formats/text_reader.h"
#include "support/files.h"
#include "support/recording_platform.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace marlix::ops {
namespace {

TEST(LinkRules, DragStoresSmallerNumberFirstAndRefusesTheSamePair)
{
    TLinkList links;
    // Stored as 3 7, so the drag back from 3 to 7 on the next line meets the same pair.
    EXPECT_EQ(AddDraggedLink(links, 7, 3), TLinkAdd::Added);
    EXPECT_EQ(AddDraggedLink(links, 3, 7), TLinkAdd::Duplicate);
    EXPECT_EQ(AddDraggedLink(links, 7, 0), TLinkAdd::NoLink);  // released on empty space
    EXPECT_EQ(AddDraggedLink(links, 4, 4), TLinkAdd::NoLink);  // released on the start
    EXPECT_EQ(links, (TLinkList{{3, 7}}));
    EXPECT_EQ(LinkCountText(links), "Num. links = 1");
    EXPECT_EQ(DuplicateLinkMessage, "Duplicate link");
}

TEST(LinkRules, LoadedOrderCountsForDuplicates)
{
    // A loaded 9 4 is not the pair 4 9 a drag makes.
    TLinkList links{{9, 4}};
    // The drag stays 4 9 and is compared in that order, so the loaded 9 4 does not match it.
    EXPECT_EQ(AddDraggedLink(links, 4, 9), TLinkAdd::Added);
    EXPECT_EQ(links, (TLinkList{{9, 4}, {4, 9}}));
}

TEST(LinkRules, DeleteHitOrLastLink)
{
    TLinkList links{{1, 2}, {2, 3}, {3, 4}};
    // Positions count from 1, so 2 removes the middle link 2 3.
    DeleteLink(links, 2);
    EXPECT_EQ(links, (TLinkList{{1, 2}, {3, 4}}));
    // Two links are left, so 0 and 3 both lie outside 1 to 2 and are ignored.
    DeleteLink(links, 0);
    DeleteLink(links, 3);
    EXPECT_EQ(links.size(), 2u);
    DeleteLastLink(links);
    EXPECT_EQ(links, (TLinkList{{1, 2}}));
    DeleteLastLink(links);
    // The list is already empty here, and deleting once more must do nothing.
    DeleteLastLink(links);
    EXPECT_EQ(LinkCountText(links), "Num. links = 0");
}

class LinksFile : public testing::Test {
protected:
    // No in.lmk is created here: the name is needed just for the "From file" line of the listing.
    void create(const TLinkList& links, const std::string& output)
    {
        RunFiles files;
        files.input = "in.lmk";
        files.output = output;
        CreateMakeLinksFile(run, files, links);
    }

    test::TempDir dir;
    std::vector<std::string> lines;
    test::RecordingPlatform platform;
    // Must stay declared below platform, which its initializer uses. The lambda reaches lines
    // through the fixture and copies the text into a string, because a view does not keep its
    // characters alive.
    RunContext run{.platform = platform, .listing = [this](std::string_view s) { lines.emplace_back(s); }};
};

TEST_F(LinksFile, CreateWritesTheFormatAndListing)
{
    const std::string out = dir / "links.qmx";
    create({{1, 2}, {2, 3}, {3, 1}}, out);
    EXPECT_EQ(test::ReadBytes(out), test::ReadBytes(test::DataFile("operations", "three_links.qmx")));
    EXPECT_THAT(lines, testing::ElementsAre("Creating new file", "From file: in.lmk", "Links:",
                                            "File saved to: " + out));
}

TEST_F(LinksFile, WrittenFileReadsBackThroughTheMatrixReader)
{
    const TLinkList links{{1, 2}, {2, 3}, {3, 1}};
    const std::string out = dir / "links.qmx";
    create(links, out);
    TextReader reader(out);
    QmxMatrix m;
    ASSERT_TRUE(ReadQmxMatrix(reader, NumberFormat{}, m));
    EXPECT_EQ(m.nRows, 3);
    EXPECT_EQ(m.nCols, 2);
    // 3 1 must come back as 3 1 and not as 1 3. The limit 3 is also the largest number used, so
    // the limit itself is allowed.
    EXPECT_EQ(ReadLinksFile(run, out, 3), links);
}

TEST_F(LinksFile, NoLinksWritesNoFile)
{
    // A matrix of no rows would not read back.
    const std::string out = dir / "links.qmx";
    try {
        create({}, out);
        ADD_FAILURE();
    } catch (const ElmkException& e) {
        EXPECT_STREQ(e.what(), "No links, nothing to save.");
    }
    EXPECT_FALSE(std::filesystem::exists(out));
    // The check comes before the first listing line, so not even "Creating new file" appears.
    EXPECT_TRUE(lines.empty());
}

TEST_F(LinksFile, ReadKeepsFileOrder)
{
    // The line starting with an apostrophe is skipped. In the header 1 3 2 0, the 3 is the number
    // of rows and the 2 the number of columns. The repeated 9 4 is kept, since duplicates are
    // refused when dragging and not when loading.
    test::WriteBytes(dir / "l.qmx", "' comment\n1 3 2 0\n9 4\n1 2\n9 4\n");
    EXPECT_EQ(ReadLinksFile(run, dir / "l.qmx", 9), (TLinkList{{9, 4}, {1, 2}, {9, 4}}));
}

TEST_F(LinksFile, RefusesBadFilesWithTheirMessages)
{
    struct Case {
        const char* text;
        const char* message;
    };
    // The files are read with 5 as the highest point. The number after "no." is the row: 6 stands
    // in row 2 of the third file, and -2 in row 1 of the sixth, although it is the second value
    // there. 2.5 is refused and not rounded. The last header promises two rows and only one
    // follows.
    const Case cases[] = {
        {"1 2 3 0\n1 2 3\n4 5 6\n", "Links file must have 2 columns."},
        {"1 2 2 1 9999\n1 2\n3 .\n", "Links file must not have missing values."},
        {"1 2 2 0\n1 2\n3 6\n", "Links point no. 2 (6)\nis out of range (1 - 5)."},
        {"1 2 2 0\n0 2\n3 4\n", "Links point no. 1 (0)\nis out of range (1 - 5)."},
        {"1 1 2 0\n1 2.5\n", "'2.5' is not a valid integer value"},
        {"1 1 2 0\n1 -2\n", "Links point no. 1 (-2)\nis out of range (1 - 5)."},
        {"1 2 2 0\n1 2\n", "End of file reading row 2."},
    };
    for (const Case& c : cases) {
        test::WriteBytes(dir / "bad.qmx", c.text);
        try {
            ReadLinksFile(run, dir / "bad.qmx", 5);
            ADD_FAILURE() << c.message;
        } catch (const MarlixError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST_F(LinksFile, MissingFileNamesTheFile)
{
    const std::string name = dir / "none.qmx";
    try {
        ReadLinksFile(run, name, 5);
        ADD_FAILURE();
    } catch (const ElmkException& e) {
        EXPECT_EQ(e.what(), "File not found,bad name? (" + name + ")");
    }
}

}  // namespace
}  // namespace marlix::ops
