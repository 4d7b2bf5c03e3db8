/*
 * Splits a landmark file into several files by a list of group sizes and checks the group files,
 * the listing and what is left on disk after a refusal. There are two ways in: RunSplitLmkFile
 * does the whole job from the file, while OpenSplitLmkFile gives a list of specimens that
 * CreateSplitLmkFile then writes out in groups. The tests hold both to the same bytes and the same
 * listing. Error cases check that no group file appears or changes unless the whole split
 * succeeds.
 */
#include "operations/splitLmkFile.h"

#include "support/operation_fixtures.h"
#include "model/lmkcomm.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace marlix {
namespace {

using namespace ops;
using ::testing::AnyOf;
using ::testing::Contains;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using test::DataDir;
using test::FileOperationTest;
using test::ReadBytes;
using test::ReplaceAll;

class SplitLmkFileTest : public FileOperationTest {};

TEST_F(SplitLmkFileTest, FourAndSix)
{
    const std::string input = copyFixture("splitLmkFile", "ten.lmk");
    const std::string before = ReadBytes(input);
    // The output name serves as a pattern: its extension is cut off and _01.lmk, _02.lmk are
    // added. No file is made under the name itself, which is checked below.
    setFiles(input, path("ten_out.LMK"));
    RunSplitLmkFile(state.context(), state.files(), {.memo = std::vector<std::string>{"4", "6"}});

    EXPECT_EQ(ReadBytes(path("ten_out_01.lmk")), ReadBytes(DataDir("splitLmkFile") / "ten_01.lmk"));
    EXPECT_EQ(ReadBytes(path("ten_out_02.lmk")), ReadBytes(DataDir("splitLmkFile") / "ten_02.lmk"));
    EXPECT_FALSE(std::filesystem::exists(path("ten_out.LMK")));
    EXPECT_EQ(ReadBytes(input), before);
    EXPECT_THAT(listing.lines,
                ElementsAre("Split the LMK file into group sizes:", "  1      4", "  2      6",
                            "Submatrix 1 saved to file: " + path("ten_out_01.lmk"),
                            "Submatrix 2 saved to file: " + path("ten_out_02.lmk"),
                            "2 data sets saved to separate files with\nfile names based on: " + path("ten_out")));
}

TEST_F(SplitLmkFileTest, DialogStepsShareTheSpecimens)
{
    setFiles(copyFixture("splitLmkFile", "ten.lmk"), path("out.lmk"));
    const std::unique_ptr<TdataList> data = OpenSplitLmkFile(state.context(), state.files());
    ASSERT_EQ(data->Count(), 10);
    EXPECT_EQ(data->Items(0).nLM(), 3);
    // The empty line makes no group but still counts as a line. The listing therefore shows the 6
    // with line number 3, while its file is out_02.lmk.
    const std::vector<std::string> memo{"4", "", "6"};
    CreateSplitLmkFile(state.context(), state.files(), *data, memo);
    // The groups were lent to the writer and given back in order.
    ASSERT_EQ(data->Count(), 10);
    EXPECT_EQ(data->Items(9).ID(), "9");
    EXPECT_EQ(ReadBytes(path("out_02.lmk")), ReadBytes(DataDir("splitLmkFile") / "ten_02.lmk"));
    EXPECT_EQ(listing.lines[2], "  3      6");
}

TEST_F(SplitLmkFileTest, OpeningBeepsAndFreesTheCursorOfTheRunsPlatform)
{
    // A platform of its own shows that the opening uses the one in the RunContext it is given.
    test::RecordingPlatform platform;
    const RunContext run{.platform = platform, .listing = listing.sink()};
    const RunFiles files{.input = copyFixture("splitLmkFile", "ten.lmk"), .output = path("out.lmk")};
    EXPECT_EQ(OpenSplitLmkFile(run, files)->Count(), 10);
    EXPECT_THROW(OpenSplitLmkFile(run, {.input = path("nowhere.lmk")}), ElmkException);
    // Two openings, one of them refused, give two beeps.
    EXPECT_EQ(platform.beeps, 2);
    EXPECT_EQ(platform.depth, 0);
    EXPECT_TRUE(listing.lines.empty());
}

TEST_F(SplitLmkFileTest, GroupNFileLoadedAndSaved)
{
    setFiles(copyFixture("splitLmkFile", "ten.lmk"), path("out.lmk"));
    RunSplitLmkFile(state.context(), state.files(), {.loadGroupN = copyFixture("splitLmkFile", "group_n_4_6.qmx"),
                         .saveGroupN = path("saved.qmx")});
    EXPECT_EQ(ReadBytes(path("out_01.lmk")), ReadBytes(DataDir("splitLmkFile") / "ten_01.lmk"));
    // The saved file contains the output name, which changes with the test directory, so the
    // expected text holds a placeholder that is filled in here.
    EXPECT_EQ(ReadBytes(path("saved.qmx")),
              ReplaceAll(ReadBytes(DataDir("splitLmkFile") / "group_n_saved_4_6.qmx"), "@OUTPUT@", path("out.lmk")));
    EXPECT_THAT(listing.lines, ::testing::IsSupersetOf(std::vector<std::string>{"Load group N file: " + path("group_n_4_6.qmx"),
                                                        "@H..... Split LMK file .....",
                                                        "Save group N file: " + path("saved.qmx")}));
}

TEST_F(SplitLmkFileTest, RefusedSizesWriteNothing)
{
    // The input has 10 specimens. 12 and -2 add up to 10, so a check of the total alone would let
    // them pass. 10 and "x" show that a bad line is refused even when the sizes before it already
    // cover every specimen. The totals 9 and 11 miss on either side.
    const struct {
        SplitLmkFileOptions options;
        const char* message;
    } cases[] = {
        {{.memo = std::vector<std::string>{"12", "-2"}}, "Group size on line 2 is negative (-2)."},
        {{.memo = std::vector<std::string>{"4", "5"}}, "Group sizes total = 9.\nShould be = 10"},
        {{.memo = std::vector<std::string>{"4", "7"}}, "Group sizes total = 11.\nShould be = 10"},
        {{.memo = std::vector<std::string>{"10", "x"}}, "'x' is not a valid integer value"},
        {{.loadGroupN = "group_n_total_9.qmx"}, "Group N file total = 9.\nShould be = 10"},
    };
    // Taken by value because the options are completed inside the loop.
    for (auto c : cases) {
        SCOPED_TRACE(c.message);
        listing.lines.clear();
        setFiles(copyFixture("splitLmkFile", "ten.lmk"), path("out.lmk"));
        // The table holds just the fixture's name; the option needs the path of the copy in the
        // test directory.
        if (!c.options.loadGroupN.empty())
            c.options.loadGroupN = copyFixture("splitLmkFile", c.options.loadGroupN);
        // With a save name set in each case, the check of the directory also covers the group N
        // file.
        c.options.saveGroupN = path("saved.qmx");
        try {
            RunSplitLmkFile(state.context(), state.files(), c.options);
            ADD_FAILURE() << "not refused";
        } catch (const MarlixError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        // No group, no group N file, nothing temporary left.
        EXPECT_THAT(test::FileNames(dir), Each(AnyOf("ten.lmk", "group_n_total_9.qmx")));
        // The sizes are listed after they have been accepted, so a refused list leaves no heading
        // for them.
        EXPECT_THAT(listing.lines, Not(Contains(HasSubstr("Split the LMK file"))));
    }
}

TEST_F(SplitLmkFileTest, GroupFileNamingTheInputIsRefused)
{
    const std::string input = copyFixture("splitLmkFile", "ten.lmk");
    // The input gets the name that the first group would have. The output name g.lmk differs from
    // it, so comparing input and output names is not enough; the names made from the base must be
    // compared too.
    std::filesystem::rename(input, path("g_01.lmk"));
    const std::string before = ReadBytes(path("g_01.lmk"));
    setFiles(path("g_01.lmk"), path("g.lmk"));
    try {
        RunSplitLmkFile(state.context(), state.files(), {.memo = std::vector<std::string>{"5", "5"}});
        FAIL() << "not refused";
    } catch (const ElmkException& e) {
        EXPECT_STREQ(e.what(), "Input and output files are the same.");
    }
    EXPECT_EQ(ReadBytes(path("g_01.lmk")), before);
    // The clash is found before any group is written, so the second group has no file either.
    EXPECT_FALSE(std::filesystem::exists(path("g_02.lmk")));
}

TEST_F(SplitLmkFileTest, MissingInput)
{
    // The message must be the same for both input formats, although they are read in different
    // ways.
    for (const char* name : {"nowhere.lmk", "nowhere.qmx"}) {
        SCOPED_TRACE(name);
        setFiles(path(name), path("out.lmk"));
        try {
            RunSplitLmkFile(state.context(), state.files(), {});
            FAIL() << "not refused";
        } catch (const ElmkException& e) {
            EXPECT_EQ(std::string(e.what()), "File not found,bad name? (" + path(name) + ")");
        }
    }
}

// The command line reads the input twice instead of holding it; its groups
// must be those the dialog writes from the whole list.
TEST_F(SplitLmkFileTest, ReadingTwiceWritesWhatTheWholeListWrites)
{
    // Default IDs, an image, a 3D specimen, curves, an empty specimen, and
    // groups of no specimens at the start, between and at the end.
    std::string text;
    // Nine specimens here and the LM=0 one below make 10, as many as the sizes of the last case
    // add up to. Number 4 is 3D, number 2 has a curve and an image, and number 5 has its own ID.
    for (int k = 1; k <= 9; ++k) {
        text += k == 4 ? "LM3=2\r\n1 2 3\r\n4 5 6\r\n" : "LM=2\r\n1 " + std::to_string(k) + "\r\n2.5 -3\r\n";
        if (k == 2)
            text += "CURVES=1\r\nPOINTS=2\r\n1 1\r\n2 2\r\nIMAGE=dir/a.jpg\r\n";
        if (k == 5)
            text += "ID=five\r\nSCALE=0.5\r\nVARIABLES=v=1\r\n";
    }
    text += "LM=0\r\n";
    // Groups large enough to be written out on a second thread, between
    // small ones.
    std::string large;
    // 9000 specimens are split as 4100 + 2 + 4898.
    for (int k = 1; k <= 9000; ++k)
        large += "LM=1\r\n" + std::to_string(k) + " 0.5\r\n";
    const struct {
        std::string name;
        std::string text;
        std::vector<std::string> memo;
        // The number of files to compare. It can differ from the length of the memo: the last case
        // has 7 lines, one of them empty, so 6 groups.
        std::size_t groups;
    } cases[] = {
        {"in.lmk", large, {"4100", "2", "4898"}, 3},
        // QMX landmark data, labels on lines of their own and at row ends.
        {"in.qmx", "1 3L 6 0\nA\nb.jpg\nC\n1 2 3 4 5 6\n6 5 4 3 2 1\n1 1 2 2 3 3\n", {"1", "0", "2"}, 3},
        {"in.dat", "1 2E 9 0 DIM=3\n1 2 3 4 5 6 7 8 9 a\n9 8 7 6 5 4 3 2 1 b\n", {"1", "1"}, 2},
        {"in.lmk", text, {"0", "3", "", "0", "6", "1", "0"}, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string input = writeFile(c.name, c.text);
        setFiles(input, path("whole.lmk"));
        listing.lines.clear();
        // The dialog's way comes first and sets what the other run has to match.
        const std::unique_ptr<TdataList> data = OpenSplitLmkFile(state.context(), state.files());
        CreateSplitLmkFile(state.context(), state.files(), *data, c.memo);
        std::vector<std::string> expectedLines;
        // The two runs differ in their output base, so "whole" is changed to "each" in the paths
        // before the listings are compared.
        for (const std::string& line : listing.lines)
            expectedLines.push_back(ReplaceAll(line, path("whole"), path("each")));

        listing.lines.clear();
        setFiles(input, path("each.lmk"));
        RunSplitLmkFile(state.context(), state.files(), {.memo = c.memo});
        EXPECT_EQ(listing.lines, expectedLines);
        for (std::size_t k = 1; k <= c.groups; ++k) {
            // Group numbers have at least two digits in the file names.
            const std::string number = (k < 10 ? "0" : "") + std::to_string(k);
            SCOPED_TRACE(number);
            EXPECT_EQ(ReadBytes(path("each_" + number + ".lmk")), ReadBytes(path("whole_" + number + ".lmk")));
        }
    }
    // These checks read the files of the last case, so it has to stay last. Its sizes 0, 3, 0, 6,
    // 1, 0 give group 1 nothing, which makes an empty file, group 4 specimens 4 to 9, and group 5
    // the empty specimen. IDs count from 0 over the whole input, so specimen 9 has ID=8 even
    // inside a later group.
    EXPECT_EQ(ReadBytes(path("each_01.lmk")), "");
    EXPECT_THAT(ReadBytes(path("each_04.lmk")), ::testing::HasSubstr("ID=8"));
    EXPECT_EQ(ReadBytes(path("each_05.lmk")), "LM=0\r\nID=9\r\n");
}

TEST_F(SplitLmkFileTest, AGroupThatCannotBeWrittenLeavesEveryGroupFileAsItWas)
{
    const std::string input = copyFixture("splitLmkFile", "ten.lmk");
    writeFile("out_01.lmk", "old one");
    writeFile("out_03.lmk", "old three");
    // The second group's name is taken by a directory.
    std::filesystem::create_directory(path("out_02.lmk"));
    // 4 + 3 + 3 covers the 10 specimens, so the sizes are accepted and the failure comes while the
    // second group is written.
    const std::vector<std::string> memo{"4", "3", "3"};
    for (const bool whole : {false, true}) {
        SCOPED_TRACE(whole ? "whole list" : "read twice");
        listing.lines.clear();
        setFiles(input, path("out.lmk"));
        if (whole) {
            const std::unique_ptr<TdataList> data = OpenSplitLmkFile(state.context(), state.files());
            EXPECT_THROW(CreateSplitLmkFile(state.context(), state.files(), *data, memo), FileError);
        } else {
            EXPECT_THROW(RunSplitLmkFile(state.context(), state.files(), {.memo = memo}), FileError);
        }
        EXPECT_EQ(ReadBytes(path("out_01.lmk")), "old one");
        EXPECT_EQ(ReadBytes(path("out_03.lmk")), "old three");
        // Group 1 was already listed as saved when group 2 failed, yet out_01.lmk must still hold
        // its old text.
        EXPECT_EQ(listing.lines.back(), "Submatrix 1 saved to file: " + path("out_01.lmk"));
        // The three names, one of them the directory, and the input are all there is; no temporary
        // file remains.
        EXPECT_THAT(test::FileNames(dir), ElementsAre("out_01.lmk", "out_02.lmk", "out_03.lmk", "ten.lmk"));
    }
}

TEST_F(SplitLmkFileTest, InputChangedBetweenTheReadingsIsRefused)
{
    // The first reading sees 3 specimens. One text leaves 2 for the second reading, the other 4,
    // so both too few and too many have to be noticed.
    const char* const nows[] = {
        "LM=1\n1 2\nLM=1\n3 4\n",
        "LM=1\n1 2\nLM=1\n3 4\nLM=1\n5 6\nLM=1\n7 8\n",
    };
    for (const char* now : nows) {
        SCOPED_TRACE(now);
        writeFile("out_02.lmk", "old");
        const std::string input = writeFile("in.lmk", "LM=1\n1 2\nLM=1\n3 4\nLM=1\n5 6\n");
        setFiles(input, path("out.lmk"));
        // The listing callback is used as a hook: the line with the sizes comes after the first
        // reading and before the second, so the input is replaced exactly between them. It also
        // takes the place of the recorder, so nothing is collected in this test.
        state.Listing = [&](std::string_view line) {
            if (line.starts_with("Split the LMK file"))
                writeFile("in.lmk", now);
        };
        try {
            // Without sizes, the count comes first and gives the one group.
            RunSplitLmkFile(state.context(), state.files(), {});
            ADD_FAILURE() << "not refused";
        } catch (const ElmkException& e) {
            // Comparing with a std::string compares the characters, not the pointer that what
            // returns.
            EXPECT_EQ(e.what(), "File \"" + input + "\" changed while it was read.");
        }
        // A run with one group would not touch out_02.lmk, and a refused run must not clear it
        // away either.
        EXPECT_EQ(ReadBytes(path("out_02.lmk")), "old");
        EXPECT_FALSE(std::filesystem::exists(path("out_01.lmk")));
    }
}

TEST(SplitLmkFileNames, BaseAndGroupNames)
{
    // An extension is cut whatever it is (.lm, .lmkx), but a dot inside a directory name does not
    // count: /data.v2/out stays whole. Both kinds of slash are kept as they are.
    EXPECT_EQ(SplitLmkBaseName("C:\\data\\out.lmk"), "C:\\data\\out");
    EXPECT_EQ(SplitLmkBaseName("/data/out.lm"), "/data/out");
    EXPECT_EQ(SplitLmkBaseName("/data.v2/out"), "/data.v2/out");
    EXPECT_EQ(SplitLmkBaseName("out.lmkx"), "out");
    EXPECT_EQ(SplitLmkGroupFileName("C:\\data\\out", 1), "C:\\data\\out_01.lmk");
    // Two digits are a minimum, so group 100 gets three and no number is cut.
    EXPECT_EQ(SplitLmkGroupFileName("out", 100), "out_100.lmk");
}

}  // namespace
}  // namespace marlix
