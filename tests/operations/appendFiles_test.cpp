/*
 * Runs the joining of LMK or QMX files from the opening of the options to the finished output.
 * OpenAppendFiles lists candidate files next to the input that have the output's extension, the
 * ticks and their order choose what is joined, and CreateAppendFiles writes the output and the
 * optional group files. Each test sets the names in the shared state first, because both calls
 * take their paths from state.files(). The listing gathered by the recorder is checked along with
 * the bytes, and the refusal tests check that no output is left behind.
 */
#include "operations/appendFiles.h"

#include "support/operation_fixtures.h"
#include "formats/qmx_reader.h"
#include "formats/text_reader.h"
#include "model/lmkcnst.h"
#include "model/specimen.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace marlix::test;
using marlix::ElmkException;
using marlix::ops::CreateAppendFiles;
using marlix::ops::AppendFilesOptions;
using marlix::ops::FileEntry;
using marlix::ops::OpenAppendFiles;
using testing::ElementsAre;
using testing::ThrowsMessage;
using testing::UnorderedElementsAre;

const char* const kArea = "appendFiles";

// Inputs and outputs live in separate scratch directories, so a test that wants them to collide
// has to say so in SetNames.
class AppendFilesTest : public testing::Test {
protected:
    void SetUp() override { state.Listing = recorder.sink(); }

    // Opens the "dialog" on a copy of fixture directory `dir`, output `out`
    // (a name in the scratch directory `outDir`), and ticks `names` in order.
    AppendFilesOptions open(const std::string& dir, const std::string& out, std::vector<std::string> names)
    {
        // The copy must come before OpenAppendFiles, which looks in the input's directory for the
        // files to list.
        in.copyContents(kArea, dir);
        SetNames(state, in.file(names.empty() ? "x" : names.front()), outDir.file(out));
        auto options = OpenAppendFiles(state.context(), state.files());
        // Ticked entries are moved to the front in the order of names, and that is the order in
        // which the files are joined.
        marlix::ops::TickOnly(options.entries, names);
        return options;
    }

    TempDir in;
    TempDir outDir;
    marlix::MarlixState state;
    marlix::ListingRecorder recorder;
};

TEST_F(AppendFilesTest, JoinsLmkFilesOf4_0_2WithBothGroupFiles)
{
    auto options = open("lmk", "all.lmk", {"a_four.lmk", "b_empty.lmk", "c_two.lmk"});
    // Choosing a group file adds its line to the listing at once, so these two calls fix the order
    // of the lines expected below.
    marlix::ops::ChooseGroupNFile(state.context(), options, outDir.file("n.qmx"));
    marlix::ops::ChooseGroupIDFile(state.context(), options, outDir.file("id.qmx"));
    const auto result = CreateAppendFiles(state.context(), state.files(), options);

    const std::string out = outDir.file("all.lmk");
    EXPECT_EQ(ReadBytes(out), Expected(kArea, "expected_a_b_c.lmk"));
    // The expected file holds @OUT@ where the output path belongs, since the scratch directory
    // differs from run to run.
    EXPECT_EQ(ReadBytes(outDir.file("n.qmx")), Expected(kArea, "expected_group_n_4_0_2.qmx", {{"@OUT@", out}}));
    EXPECT_EQ(ReadBytes(outDir.file("id.qmx")), Expected(kArea, "expected_group_id_4_0_2.qmx", {{"@OUT@", out}}));
    // b_empty.lmk has no "specimens" line because its count is 0, but it still counts among the 3
    // files combined.
    EXPECT_THAT(recorder.lines,
                ElementsAre("@H..... Append files .....", "Group N file: " + outDir.file("n.qmx"),
                            "Group ID file: " + outDir.file("id.qmx"), "Appending files",
                            "From directory: " + in.path().string(), "Files selected:", " a_four.lmk",
                            "     4 specimens.", " b_empty.lmk", " c_two.lmk", "     2 specimens.",
                            "3 files combined", "A total of 6 specimens."));
    EXPECT_THAT(result.joined, ElementsAre(in.file("a_four.lmk"), in.file("b_empty.lmk"), in.file("c_two.lmk")));
    EXPECT_THAT(result.counts, ElementsAre(4, 0, 2));
    EXPECT_EQ(result.total, 6);
}

TEST_F(AppendFilesTest, LmkFilesWithCrOrCrCrLfLineEndsAreCopiedLineByLine)
{
    auto options = open("line_ends", "all.lmk", {"a_cr.lmk", "b_crcrlf.lmk"});
    marlix::ops::ChooseGroupIDFile(state.context(), options, outDir.file("id.qmx"));
    CreateAppendFiles(state.context(), state.files(), options);

    const std::string out = ReadBytes(outDir.file("all.lmk"));
    EXPECT_EQ(out, Expected(kArea, "expected_cr_crcrlf.lmk"));
    // Looks at each CR together with the byte after it. A lone CR fails, and so does CR CR LF,
    // whose first CR is followed by another CR.
    for (std::size_t at = out.find('\r'); at != std::string::npos; at = out.find('\r', at + 1))
        EXPECT_EQ(out.substr(at, 2), "\r\n") << "bare CR at byte " << at;
    // Two lines for each of the two files and two closing lines make six.
    EXPECT_THAT(std::vector<std::string>(recorder.lines.end() - 6, recorder.lines.end()),
                ElementsAre(" a_cr.lmk", "     2 specimens.", " b_crcrlf.lmk", "     1 specimens.",
                            "2 files combined", "A total of 3 specimens."));
    // The ID is the position of the file in the join: two specimens from the first file and one
    // from the second give 1, 1, 2 in a matrix of 3 rows and 1 column.
    EXPECT_EQ(ReadBytes(outDir.file("id.qmx")),
              "\" Group ID file for file: " + outDir.file("all.lmk") + "\r\n1 3 1 0\r\n1\r\n1\r\n2\r\n");
}

TEST_F(AppendFilesTest, EmptyLastFileOmitsTheTotalAndNothingTickedGivesAnEmptyOutput)
{
    auto options = open("lmk", "all.lmk", {"c_two.lmk", "b_empty.lmk"});
    CreateAppendFiles(state.context(), state.files(), options);
    // The same empty file in the middle of a join does not suppress the total; here it is last,
    // and the listing ends at the file count.
    EXPECT_THAT(std::vector<std::string>(recorder.lines.end() - 4, recorder.lines.end()),
                ElementsAre(" c_two.lmk", "     2 specimens.", " b_empty.lmk", "2 files combined"));

    recorder.lines.clear();
    for (auto& entry : options.entries)
        entry.ticked = false;
    // Entries that are present but unticked are not an error: the output is written with no bytes.
    // An empty list of entries is refused instead, as a later test shows.
    CreateAppendFiles(state.context(), state.files(), options);
    EXPECT_EQ(ReadBytes(outDir.file("all.lmk")), "");
    EXPECT_EQ(recorder.lines.back(), "0 files combined");
    EXPECT_EQ(recorder.lines[recorder.lines.size() - 2], "Files selected:");
}

TEST_F(AppendFilesTest, ListsFilesWithTheOutputExtensionButNotTheOutputItself)
{
    in.copyContents(kArea, "lmk");
    WriteBytes(in.path() / "UPPER.LMK", "LM=0\r\n");
    SetNames(state, in.file("a_four.lmk"), in.file("c_two.lmk"));
    auto options = OpenAppendFiles(state.context(), state.files());
    // The extension is compared without regard to case, and c_two.lmk is missing because it is the
    // output. The order is left open because a directory is not read in any fixed order.
    EXPECT_THAT(options.entries, UnorderedElementsAre(FileEntry{"a_four.lmk", true}, FileEntry{"b_empty.lmk", true},
                                                      FileEntry{"UPPER.LMK", true}));
    EXPECT_THAT(recorder.lines, ElementsAre("@H..... Append files ....."));

    SetNames(state, in.file("a_four.lmk"), in.file("d_matrix.qmx"));
    // The output now ends in .qmx, so the LMK files no longer qualify, and d_matrix.qmx is itself
    // the output.
    EXPECT_TRUE(OpenAppendFiles(state.context(), state.files()).entries.empty());
}

TEST_F(AppendFilesTest, OutputTypeOtherThanLmkOrQmxAndEmptyListAreRefused)
{
    in.copyContents(kArea, "lmk");
    SetNames(state, in.file("a_four.lmk"), outDir.file("all.txt"));
    EXPECT_THAT([&] { OpenAppendFiles(state.context(), state.files()); },
                ThrowsMessage<ElmkException>("Output file type must be .LMK or .QMX"));
    // The type is checked again here, because options can be built by hand without going through
    // OpenAppendFiles.
    EXPECT_THAT([&] { CreateAppendFiles(state.context(), state.files(), AppendFilesOptions{{{"a_four.lmk", true}}, "", ""}); },
                ThrowsMessage<ElmkException>("Output file type must be .LMK or .QMX"));
    EXPECT_FALSE(fs::exists(outDir.file("all.txt")));

    SetNames(state, in.file("a_four.lmk"), outDir.file("all.lmk"));
    EXPECT_THAT([&] { CreateAppendFiles(state.context(), state.files(), AppendFilesOptions{}); },
                ThrowsMessage<ElmkException>("No files, nothing to do."));
    EXPECT_FALSE(fs::exists(outDir.file("all.lmk")));
}

TEST_F(AppendFilesTest, OutputOrGroupFileNamingAJoinedFileIsRefusedBeforeAnythingIsWritten)
{
    auto options = open("lmk", "all.lmk", {"a_four.lmk", "c_two.lmk"});
    const std::string original = ReadBytes(in.file("a_four.lmk"));

    // Each step leaves just one rule broken, so its message shows which check fired. First the
    // group N file is an input, then both group files share one name, and last, with the group
    // files cleared, the output is an input.
    options.groupNFile = in.file("a_four.lmk");
    EXPECT_THAT([&] { CreateAppendFiles(state.context(), state.files(), options); },
                ThrowsMessage<ElmkException>(
                    "The group N file must not be the output file or one of the files to append: " +
                    in.file("a_four.lmk")));
    options.groupNFile = outDir.file("g.qmx");
    options.groupIDFile = outDir.file("g.qmx");
    EXPECT_THAT([&] { CreateAppendFiles(state.context(), state.files(), options); },
                ThrowsMessage<ElmkException>("The group N and group ID files must be different files."));
    options.groupNFile.clear();
    options.groupIDFile.clear();
    // Only the names change; the entries ticked earlier still include a_four.lmk, which is now
    // also the output.
    SetNames(state, in.file("a_four.lmk"), in.file("a_four.lmk"));
    EXPECT_THAT([&] { CreateAppendFiles(state.context(), state.files(), options); },
                ThrowsMessage<ElmkException>("The output file cannot be one of the files to append: " +
                                             in.file("a_four.lmk")));

    // The colliding input must keep its bytes, which shows that the refusal comes before any file
    // is opened for writing.
    EXPECT_EQ(ReadBytes(in.file("a_four.lmk")), original);
    EXPECT_FALSE(fs::exists(outDir.file("all.lmk")));
    EXPECT_FALSE(fs::exists(outDir.file("g.qmx")));
}

TEST_F(AppendFilesTest, StacksQmxMatrices)
{
    struct Case {
        const char* dir;
        std::vector<std::string> names;
        const char* expected;
        // Rows that each file contributes, in join order. They make up the expected group N file,
        // so swapping m1 and m2 turns {2, 3} into {3, 2}.
        std::vector<int> counts;
    };
    const Case cases[] = {
        {"qmx", {"m1.qmx", "m2.qmx"}, "expected_m1_m2.qmx", {2, 3}},
        {"qmx", {"m2.qmx", "m1.qmx"}, "expected_m2_m1.qmx", {3, 2}},
        {"qmx", {"mv1.qmx", "mv3.qmx"}, "expected_mv1_mv3.qmx", {1, 1}},
        {"qmx_wrap", {"tall.qmx"}, "expected_tall.qmx", {12}},
        {"qmx_wrap", {"wide.qmx"}, "expected_wide.qmx", {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // New directories for each case keep the output of one case from being listed or compared
        // in the next.
        TempDir scratchIn;
        TempDir scratchOut;
        scratchIn.copyContents(kArea, c.dir);
        SetNames(state, scratchIn.file(c.names.front()), scratchOut.file("out.qmx"));
        auto options = OpenAppendFiles(state.context(), state.files());
        marlix::ops::TickOnly(options.entries, c.names);
        marlix::ops::ChooseGroupNFile(state.context(), options, scratchOut.file("n.qmx"));
        CreateAppendFiles(state.context(), state.files(), options);

        // The stacked matrix contains the input directory, which the expected file marks as @DIR@.
        EXPECT_EQ(ReadBytes(scratchOut.file("out.qmx")), Expected(kArea, c.expected, {{"@DIR@", scratchIn.prefix()}}));
        std::string groupN = "\" Group N file for file: " + scratchOut.file("out.qmx") + "\r\n1 " +
                             std::to_string(c.counts.size()) + " 1 0\r\n";
        for (int n : c.counts)
            groupN += std::to_string(n) + "\r\n";
        EXPECT_EQ(ReadBytes(scratchOut.file("n.qmx")), groupN);
    }
}

TEST_F(AppendFilesTest, QuotedAndEmptyQmxLabelsReadBackAsTheSameLabels)
{
    auto options = open("qmx_quoted", "out.qmx", {"q1.qmx", "q2.qmx"});
    CreateAppendFiles(state.context(), state.files(), options);
    EXPECT_EQ(recorder.lines.back(), "A total of 5 specimens.");

    marlix::TextReader reader(outDir.file("out.qmx"));
    marlix::QmxMatrix m;
    marlix::ReadQmxMatrix(reader, marlix::NumberFormat{}, m);
    EXPECT_EQ(m.nRows, 5);
    // Labels with spaces, inner quotes or no text at all must survive writing and reading. A lost
    // empty label would shift the ones after it or leave fewer than five.
    EXPECT_EQ(m.rowLabels, (std::vector<std::string>{"left wing", "A", "", "right \"hind\" wing", ""}));
    EXPECT_EQ(m.colLabels, (std::vector<std::string>{"col one", "Y"}));
    // Row 4 is the one labelled right "hind" wing, so its value also shows that the quotes did not
    // upset the reading of the cells.
    EXPECT_EQ(m.cells(4, 1), "7");
    EXPECT_EQ(m.cells(5, 2), "10");
}

TEST_F(AppendFilesTest, QmxMismatchesAndBadFilesLeaveNoOutputAndNoGroupFiles)
{
    struct Case {
        std::vector<std::string> names;
        const char* message;
    };
    // In each case the first file is readable and the trouble comes with the second, so the run
    // fails after it has begun. The 4 in the first message is the column count of the second file.
    const Case cases[] = {
        {{"m1.qmx", "m3_four_cols.qmx"}, "Numbers of columns (4) must be the same"},
        {{"m1.qmx", "mv1.qmx"}, "All matrices must have or not have missing values"},
        {{"mv1.qmx", "mv2.qmx"}, "Missing values codes must be the same."},
        {{"m2.qmx", "bad.qmx"}, "Invalid data value (x) for row 1, column 2"},
    };
    in.copyContents(kArea, "qmx");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        SetNames(state, in.file(c.names.front()), outDir.file("out.qmx"));
        auto options = OpenAppendFiles(state.context(), state.files());
        marlix::ops::TickOnly(options.entries, c.names);
        // Set directly, so no group file has been chosen or announced before the run; if either
        // exists afterwards, the failed run made it.
        options.groupNFile = outDir.file("n.qmx");
        options.groupIDFile = outDir.file("id.qmx");
        EXPECT_THAT([&] { CreateAppendFiles(state.context(), state.files(), options); }, ThrowsMessage<ElmkException>(c.message));
        // A failed run replaces no file: the output is not created.
        EXPECT_FALSE(fs::exists(outDir.file("out.qmx")));
        EXPECT_FALSE(fs::exists(outDir.file("n.qmx")));
        EXPECT_FALSE(fs::exists(outDir.file("id.qmx")));
        // The listing keeps growing over the cases, so only its last line is looked at: a failed
        // run must not reach the closing count.
        EXPECT_NE(recorder.lines.back(), "2 files combined");
    }
}

TEST_F(AppendFilesTest, ThreeDimensionalQmxFilesKeepTheirDimensionAndCoordinates)
{
    auto options = open("qmx_3d", "out.qmx", {"a3.qmx", "b3.qmx"});
    CreateAppendFiles(state.context(), state.files(), options);

    const std::string out = ReadBytes(outDir.file("out.qmx"));
    // Nine columns are 3 landmarks of 3 coordinates. DIM=3 has to be carried over, since 9 columns
    // alone do not tell the dimension.
    EXPECT_THAT(out, testing::HasSubstr("\" Output of Marlix: append QMX files\r\n1 3L 9L 0 DIM=3\r\na b c \r\n"));
    marlix::TextReader reader(outDir.file("out.qmx"));
    marlix::TSpecimen* last = nullptr;
    marlix::TdataList list;
    ASSERT_TRUE(marlix::ReadQmxLandmarks(reader, marlix::NumberFormat{}, last, list));
    // The ASSERT checks stop the test before list[k] or p[i] is used on a list or specimen that is
    // too small.
    ASSERT_EQ(list.Count(), 3);
    const double expected[3][9] = {{1, 2, 3, 4, 5, 6, 7, 8, 9.5},
                                   {-1, -2, -3, -4, -5, -6, -7, -8, -9},
                                   {0.25, 0, 1, 10, 11, 12, 13, 14, 15}};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(list[k].nDims(), 3);
        ASSERT_EQ(list[k].nLM(), 3);
        const auto& p = list[k].xyz()->data();
        for (std::size_t i = 0; i < 3; ++i) {
            // A row holds x, y, z for one landmark after another, so landmark i starts at column 3
            // * i. For k = 0 and i = 2 that is columns 6 to 8: 7, 8 and 9.5.
            EXPECT_EQ(p[i].x, expected[k][3 * i]);
            EXPECT_EQ(p[i].y, expected[k][3 * i + 1]);
            EXPECT_EQ(p[i].z, expected[k][3 * i + 2]);
        }
    }
    EXPECT_EQ(list[2].ID(), "c");
}

TEST_F(AppendFilesTest, QmxFilesOfDifferentDimensionsAreRefused)
{
    struct Case {
        std::vector<std::string> names;
        const char* message;
    };
    // The number in each message is the dimension of the second file, so swapping which kind comes
    // first changes it from 2 to 3.
    const Case cases[] = {
        {{"a3.qmx", "c_nine.qmx"}, "Numbers of dimensions (2) must be the same"},
        {{"c_nine.qmx", "b3.qmx"}, "Numbers of dimensions (3) must be the same"},
    };
    in.copyContents(kArea, "qmx_3d");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        SetNames(state, in.file(c.names.front()), outDir.file("out.qmx"));
        auto options = OpenAppendFiles(state.context(), state.files());
        marlix::ops::TickOnly(options.entries, c.names);
        EXPECT_THAT([&] { CreateAppendFiles(state.context(), state.files(), options); }, ThrowsMessage<ElmkException>(c.message));
        EXPECT_FALSE(fs::exists(outDir.file("out.qmx")));
    }
}

}  // namespace
