/*
 * Tests deleting and reordering landmarks at several levels: the rows that are ticked and moved,
 * the step that rebuilds specimens in a new order, and the create that writes the file and the
 * listing. A keep list links them: it holds the 1-based source numbers of the ticked rows from top
 * to bottom, and its k-th entry names the old landmark that becomes landmark k. Refusals and
 * declined questions are checked together with the data or output they must leave alone. The last
 * test reverses real data twice and expects the original back.
 */
#include "operations/deletelandmarks.h"

#include "formats/lmk_file.h"
#include "formats/qmx_reader.h"
#include "formats/text_reader.h"
#include "support/files.h"
#include "support/recording_platform.h"
#include "support/specimens.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace marlix::ops {
namespace {

using test::RecordingPlatform;
using test::LM;
using test::Specimen2D;
using test::Specimen3D;

// Lists the rows from top to bottom whether ticked or not, so it shows order alone; KeepList()
// shows what stays. Row() counts from 1, hence the inclusive upper bound.
std::vector<int> SourceNumbers(const TLandmarkRows& rows)
{
    std::vector<int> numbers;
    for (int i = 1; i <= rows.Count(); ++i)
        numbers.push_back(rows.Row(i).SourceNumber);
    return numbers;
}

TEST(LandmarkRows, StartTickedInFileOrderWithCaptions)
{
    const TLandmarkRows rows(3);
    EXPECT_EQ(SourceNumbers(rows), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(rows.KeepList(), (std::vector<int>{1, 2, 3}));
    // The caption begins with a blank, which also shows in the listing of deleted rows.
    EXPECT_EQ(rows.Row(2).caption(), " LM_2");
    EXPECT_THROW(rows.Row(4), ListIndexError);
}

TEST(LandmarkRows, MoveUpMovesASelectedBlockOncePerPress)
{
    TLandmarkRows rows(5);
    rows.Row(2).selected = true;
    rows.Row(3).selected = true;
    // The selected block 2, 3 rises by one row and landmark 1 drops below it. The selection
    // travels with the landmarks, so rows 1 and 2 are the selected ones afterwards.
    rows.MoveUp();
    EXPECT_EQ(SourceNumbers(rows), (std::vector<int>{2, 3, 1, 4, 5}));
    EXPECT_TRUE(rows.Row(1).selected);
    EXPECT_TRUE(rows.Row(2).selected);
    EXPECT_FALSE(rows.Row(3).selected);
    rows.MoveUp();  // the first row is selected: nothing moves
    EXPECT_EQ(SourceNumbers(rows), (std::vector<int>{2, 3, 1, 4, 5}));
}

TEST(LandmarkRows, MoveDownStopsAtTheLastRow)
{
    TLandmarkRows rows(4);
    rows.Row(1).selected = true;
    rows.Row(3).selected = true;
    // Each selected landmark goes down one row: 1 passes 2 and 3 passes 4, giving 2, 1, 4, 3.
    rows.MoveDown();
    EXPECT_EQ(SourceNumbers(rows), (std::vector<int>{2, 1, 4, 3}));
    // The selection is now on rows 2 and 4. Row 4 is the last, so nothing moves, not even landmark
    // 1 in row 2, which has room below it.
    rows.MoveDown();
    EXPECT_EQ(SourceNumbers(rows), (std::vector<int>{2, 1, 4, 3}));
}

TEST(LandmarkRows, ExchangeCarriesTickAndSelection)
{
    TLandmarkRows rows(3);
    rows.Row(1).ticked = false;
    rows.Row(3).selected = true;
    rows.ExchangeItems(1, 3);
    // The fields are source number, tick and selection. The whole row changes places, so landmark
    // 3 arrives selected and landmark 1 leaves with its tick off.
    EXPECT_EQ(rows.Row(1), (TLandmarkRow{3, true, true}));
    EXPECT_EQ(rows.Row(3), (TLandmarkRow{1, false, false}));
}

TEST(LandmarkRows, TickPropagatesToSelectedRowsOnly)
{
    TLandmarkRows rows(4);
    rows.Row(1).selected = true;
    rows.Row(4).selected = true;
    rows.Row(4).ticked = false;
    // Row 4's cleared tick is copied to the other selected row, 1; rows 2 and 3 are not selected
    // and stay ticked.
    rows.PropagateTick(4);
    EXPECT_EQ(rows.KeepList(), (std::vector<int>{2, 3}));
    rows.IncludeAll();
    EXPECT_EQ(rows.KeepList(), (std::vector<int>{1, 2, 3, 4}));
    // Rows 2 and 3 were never selected, yet they are cleared too.
    rows.ExcludeAll();
    EXPECT_TRUE(rows.KeepList().empty());
}

TEST(LandmarkRows, KeepListAndNewNumbersFollowTheRows)
{
    // Unticking 2 and 4 of 5 and moving 5 to the top gives keep = 5, 1, 3.
    TLandmarkRows rows(5);
    rows.Row(2).ticked = false;
    rows.Row(4).ticked = false;
    rows.Row(5).selected = true;
    // Four presses carry landmark 5 from row 5 to row 1, giving the order 5, 1, 2, 3, 4.
    for (int press = 0; press < 4; ++press)
        rows.MoveUp();
    EXPECT_EQ(rows.KeepList(), (std::vector<int>{5, 1, 3}));
    // The argument is a row position, not a source number. Row 1 holds landmark 5, the first kept;
    // row 3 holds the unticked 2, which gets 0; row 4 holds 3, the third kept.
    EXPECT_EQ(rows.NewNumber(1), 1);
    EXPECT_EQ(rows.NewNumber(3), 0);
    EXPECT_EQ(rows.NewNumber(4), 3);
}

TEST(LandmarkRows, FromKeepListPutsKeptRowsFirst)
{
    // Landmarks left out of the keep list follow the kept ones in file order, here 2 and then 4,
    // and are unticked.
    const auto rows = TLandmarkRows::FromKeepList(5, {5, 1, 3});
    EXPECT_EQ(SourceNumbers(rows), (std::vector<int>{5, 1, 3, 2, 4}));
    EXPECT_EQ(rows.KeepList(), (std::vector<int>{5, 1, 3}));
    EXPECT_FALSE(rows.Row(4).ticked);
}

TEST(CheckKeepList, RefusesNumbersOutsideTheLandmarksAndRepeats)
{
    struct Case {
        std::vector<int> keep;
        const char* message;
    };
    // The range message gives the place in the keep list first and the number itself in brackets:
    // in 1, 6 the second entry is the 6.
    const Case cases[] = {
        {{1, 6}, "Kept landmark no. 2 (6)\nis out of range (1 - 5)."},
        {{0}, "Kept landmark no. 1 (0)\nis out of range (1 - 5)."},
        {{-3}, "Kept landmark no. 1 (-3)\nis out of range (1 - 5)."},
        {{2, 4, 2}, "Landmark 2 is kept twice."},
    };
    for (const Case& c : cases) {
        try {
            CheckKeepList(c.keep, 5);
            ADD_FAILURE() << c.message;
        } catch (const ElmkException& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // A complete reversal uses both limits, 1 and 5, and must pass.
    EXPECT_NO_THROW(CheckKeepList({5, 4, 3, 2, 1}, 5));
}

// Two specimens of five landmarks, with each coordinate of B 10 above that of A, so one loop can
// check both. Only A has a curve and a scale, to show that they survive the reordering.
TdataList FiveLandmarkList()
{
    TdataList list;
    auto a = Specimen2D({{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}}, "A");
    // The curve has two points; the second is given a value that the order test looks up again
    // through getCXY(1, 2).
    a->CreateCurve(2).PutXY(2, {50, 60});
    a->setScale(0.5);
    list.Add(std::move(a));
    list.Add(Specimen2D({{11, 12}, {13, 14}, {15, 16}, {17, 18}, {19, 20}}, "B"));
    return list;
}

TEST(ApplyLandmarkOrder, KeepsListedLandmarksInTheNewOrder)
{
    TdataList list = FiveLandmarkList();
    ASSERT_TRUE(ApplyLandmarkOrder(RunContext{}, list, {5, 1, 3}, 5));
    for (int s = 0; s < 2; ++s) {
        // B's coordinates are A's plus 10: with s = 1, new landmark 1 is old landmark 5, at 19,
        // 20.
        const double o = 10.0 * s;
        // The specimen's own count and the size of its coordinate container must shrink together.
        EXPECT_EQ(list[s].nLM(), 3);
        EXPECT_EQ(list[s].xy()->n(), 3);
        EXPECT_EQ(LM(list[s], 1), (Tcoords{9 + o, 10 + o}));
        EXPECT_EQ(LM(list[s], 2), (Tcoords{1 + o, 2 + o}));
        EXPECT_EQ(LM(list[s], 3), (Tcoords{5 + o, 6 + o}));
    }
    // Curves, texts and scale pass through.
    EXPECT_EQ(list[0].getCXY(1, 2), (Tcoords{50, 60}));
    EXPECT_EQ(list[0].ID(), "A");
    EXPECT_EQ(list[0].scale(), 0.5);
}

TEST(ApplyLandmarkOrder, KeepsTheThirdCoordinate)
{
    TdataList list;
    list.Add(Specimen3D({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}));
    ASSERT_TRUE(ApplyLandmarkOrder(RunContext{}, list, {3, 1}, 3));
    EXPECT_EQ(list[0].xyz()->GetXYZ(1), (Tcoords3{7, 8, 9}));
    EXPECT_EQ(list[0].xyz()->GetXYZ(2), (Tcoords3{1, 2, 3}));
    // Reordering must not give a 3D specimen a 2D container as well.
    EXPECT_EQ(list[0].xy(), nullptr);
}

TEST(ApplyLandmarkOrder, MixedDimensionsKeepTheirOwnContainers)
{
    TdataList list;
    list.Add(Specimen2D({{1, 2}, {3, 4}, {5, 6}}));
    list.Add(Specimen3D({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}));
    // One list may mix 2D and 3D specimens as long as each has the stated three landmarks.
    ASSERT_TRUE(ApplyLandmarkOrder(RunContext{}, list, {2}, 3));
    EXPECT_EQ(list[0].xy()->GetXY(1), (Tcoords{3, 4}));
    EXPECT_EQ(list[1].xyz()->GetXYZ(1), (Tcoords3{4, 5, 6}));
    EXPECT_EQ(list[1].xy(), nullptr);
}

TEST(ApplyLandmarkOrder, CountMismatchChangesNoSpecimenAndCanBeRetried)
{
    TdataList list = FiveLandmarkList();
    // The odd specimen comes last, so code that reordered while it was still checking would
    // already have changed A.
    list.Add(Specimen2D({{0, 0}, {1, 1}, {2, 2}, {3, 3}}, "C"));
    // The second round shows that a refused call leaves the list as it was, so the same call gives
    // the same refusal.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            ApplyLandmarkOrder(RunContext{}, list, {2}, 5);
            ADD_FAILURE();
        } catch (const ElmkException& e) {
            // The 5 is the count passed in, not the four landmarks of the specimen that differs.
            EXPECT_STREQ(e.what(), "Number of landmarks (5) not identical for all specimens");
        }
        EXPECT_EQ(list[0].nLM(), 5);
        EXPECT_EQ(LM(list[0], 5), (Tcoords{9, 10}));
    }
}

TEST(ApplyLandmarkOrder, EmptyKeepListAsksFirst)
{
    {
        RecordingPlatform no(false);
        TdataList list = FiveLandmarkList();
        // Declining is reported by returning false, not by an exception, and the list keeps its
        // five landmarks.
        EXPECT_FALSE(ApplyLandmarkOrder(RunContext{.platform = no}, list, {}, 5));
        EXPECT_THAT(no.questions, testing::ElementsAre("All landmarks deleted, OK to save?"));
        EXPECT_EQ(list[1].nLM(), 5);
        EXPECT_EQ(LM(list[1], 1), (Tcoords{11, 12}));
    }
    {
        RecordingPlatform yes(true);
        TdataList list = FiveLandmarkList();
        EXPECT_TRUE(ApplyLandmarkOrder(RunContext{.platform = yes}, list, {}, 5));
        // Once the question is accepted, both coordinate containers are gone, rather than left
        // behind with no points.
        for (const auto& s : list.all()) {
            EXPECT_EQ(s.nLM(), 0);
            EXPECT_EQ(s.xy(), nullptr);
            EXPECT_EQ(s.xyz(), nullptr);
        }
        // Deleting all the landmarks leaves the curves alone.
        EXPECT_EQ(list[0].nCurves(), 1);
    }
}

// Checks the written files and the listing. The tests load their input themselves, so the input
// name in RunFiles matters here for the "From file" line.
class CreateLandmarkOrder : public testing::Test {
protected:
    // The extension is passed in upper case and is not derived from the path, so callers have to
    // keep the two in step, as with out.qmx and ".QMX".
    static RunFiles Files(const std::filesystem::path& output, std::string extension)
    {
        RunFiles files;
        files.input = "in.lmk";
        files.output = output.string();
        files.outputExtension = std::move(extension);
        return files;
    }

    test::TempDir dir;
    std::vector<std::string> lines;
    RecordingPlatform platform;
    // The sink stores a std::string copy of each line, since a string_view may not outlive the
    // call. Lines and platform are declared first because run refers to them.
    RunContext run{.platform = platform, .listing = [this](std::string_view s) { lines.emplace_back(s); }};
};

TEST_F(CreateLandmarkOrder, WritesLmkAndListsDeletedRows)
{
    auto input = LoadLmkFile(test::DataFile("operations", "five_landmarks.lmk"), NumberFormat{});
    const auto rows = TLandmarkRows::FromKeepList(5, {5, 1, 3});
    const RunFiles files = Files(dir / "out.lmk", ".LMK");
    ASSERT_TRUE(CreateDeleteLandmarks(run, files, *input, rows, 5));
    EXPECT_EQ(test::ReadBytes(dir / "out.lmk"), test::ReadBytes(test::DataFile("operations", "keep_5_1_3.lmk")));
    // Only dropped rows are listed, by their captions; the kept ones 5, 1, 3 get no line.
    EXPECT_THAT(lines, testing::ElementsAre("Creating new file", "From file: in.lmk",
                                            "New order of landmarks:", " LM_2 <-- deleted",
                                            " LM_4 <-- deleted", "File saved to: " + files.output));
    EXPECT_EQ((*input)[0].nLM(), 5);  // the data as read stay for a retry
}

TEST_F(CreateLandmarkOrder, QmxOutputIsScaledAndReadsBack)
{
    auto input = LoadLmkFile(test::DataFile("operations", "five_landmarks.lmk"), NumberFormat{});
    const auto rows = TLandmarkRows::FromKeepList(5, {5, 1, 3});
    const RunFiles files = Files(dir / "out.qmx", ".QMX");
    ASSERT_TRUE(CreateDeleteLandmarks(run, files, *input, rows, 5));
    EXPECT_EQ(test::ReadBytes(dir / "out.qmx"), test::ReadBytes(test::DataFile("operations", "keep_5_1_3.qmx")));
    // Reading the file back checks its structure: two specimens give two rows, and three kept
    // landmarks with x and y give six columns.
    TextReader reader(dir / "out.qmx");
    QmxMatrix m;
    ASSERT_TRUE(ReadQmxMatrix(reader, NumberFormat{}, m));
    EXPECT_EQ(m.nRows, 2);
    EXPECT_EQ(m.nCols, 6);
    // The first cell is the x of old landmark 5 in the first specimen; with a scale of 0.5, a
    // coordinate of 9 comes out as 4.50000.
    EXPECT_EQ(m.cells(1, 1), "4.50000");
}

TEST_F(CreateLandmarkOrder, DecliningToSaveEmptySpecimensWritesNothing)
{
    platform.answer = false;
    auto input = LoadLmkFile(test::DataFile("operations", "five_landmarks.lmk"), NumberFormat{});
    TLandmarkRows rows(5);
    rows.ExcludeAll();
    const RunFiles files = Files(dir / "out.lmk", ".LMK");
    EXPECT_FALSE(CreateDeleteLandmarks(run, files, *input, rows, 5));
    EXPECT_FALSE(std::filesystem::exists(files.output));
    // Other listing lines may already be there when the question is declined, but a saved file
    // must not be reported.
    EXPECT_THAT(lines, testing::Not(testing::Contains(testing::StartsWith("File saved"))));
    EXPECT_THAT(platform.questions, testing::ElementsAre("All landmarks deleted, OK to save?"));
}

TEST_F(CreateLandmarkOrder, AcceptingEmptySpecimensWritesLmZero)
{
    platform.answer = true;
    auto input = LoadLmkFile(test::DataFile("operations", "five_landmarks.lmk"), NumberFormat{});
    TLandmarkRows rows(5);
    rows.ExcludeAll();
    const RunFiles files = Files(dir / "out.lmk", ".LMK");
    ASSERT_TRUE(CreateDeleteLandmarks(run, files, *input, rows, 5));
    // Each specimen keeps its record with a count of zero, and its ID with the trailing blank.
    // Only the first has a scale line.
    EXPECT_EQ(test::ReadBytes(files.output),
              "LM=0\r\nID=A \r\nSCALE=0.500000\r\nLM=0\r\nID=B \r\n");
}

TEST_F(CreateLandmarkOrder, CountMismatchWritesNoFile)
{
    auto input = LoadLmkFile(test::DataFile("operations", "unequal_landmarks.lmk"), NumberFormat{});
    const RunFiles files = Files(dir / "out.lmk", ".LMK");
    // The rows are built for three landmarks, but the specimens in this file do not all have that
    // many; the refusal must come before the output is created.
    EXPECT_THROW(CreateDeleteLandmarks(run, files, *input, TLandmarkRows(3), 3),
                 ElmkException);
    EXPECT_FALSE(std::filesystem::exists(files.output));
}

}  // namespace
}  // namespace marlix::ops

namespace marlix::ops {
namespace {

// Reversal is its own inverse: with p = 4, landmark 1 goes to place 4 and the second pass brings
// it back.
TEST(ApplyLandmarkOrderRealData, ReversingTwiceGivesTheFileBack)
{
    const std::string name = std::string(MARLIX_REAL_DATA_DIR) + "/wing-gm__bee_wings.lmk";
    if (!std::filesystem::exists(name))
        GTEST_SKIP() << "no real data";
    auto list = LoadLmkFile(name, NumberFormat{});
    std::unique_ptr<TdataList> original;
    // ApplyLandmarkOrder changes the list in place, so a separate copy is needed to compare with.
    list->CopyTo(original);
    // Taken from the first specimen; a file whose specimens differ in count would be refused by
    // the first call.
    const int p = (*list)[0].nLM();
    std::vector<int> reverse;
    for (int i = p; i >= 1; --i)
        reverse.push_back(i);
    ASSERT_TRUE(ApplyLandmarkOrder(RunContext{}, *list, reverse, p));
    // Shows that the first pass really moved landmarks; two calls that did nothing would also
    // satisfy the final comparison. Index 7 needs at least eight specimens in the file.
    EXPECT_EQ(LM((*list)[7], 1), LM((*original)[7], p));
    ASSERT_TRUE(ApplyLandmarkOrder(RunContext{}, *list, reverse, p));
    // Compares the 2D containers, so it relies on the file holding 2D landmarks. The specimen
    // index printed on failure counts from 0.
    for (int s = 0; s < list->Count(); ++s)
        ASSERT_EQ(*(*list)[s].xy(), *(*original)[s].xy()) << s;
}

}  // namespace
}  // namespace marlix::ops
