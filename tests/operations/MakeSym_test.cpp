/*
 * Checks landmark pairing from rows of text up to the files written from the pairs. The first
 * tests pass rows straight to UpdatePairs, which rearranges the vector it is given and returns a
 * summary of it. The next ones drive TSymPairs, which keeps those rows and the list of unpaired
 * landmarks in step. The last group hands Rows() and Summary() of a filled TSymPairs to
 * CreatePairsFile and SaveReflected, then compares the bytes written or reads them back.
 */
#include "operations/MakeSym.h"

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

TEST(UpdatePairs, MovesFilledRowsUpAndCountsPairs)
{
    std::vector<TPairRow> rows{{"", ""}, {"1", "2"}, {"", ""}, {"4", "3"}};
    const TPairsSummary s = UpdatePairs(rows);
    // Filled rows keep their order and the blank ones sink to the end, so the vector still has
    // four rows.
    EXPECT_EQ(rows, (std::vector<TPairRow>{{"1", "2"}, {"4", "3"}, {"", ""}, {"", ""}}));
    EXPECT_EQ(s.P, 2);
    EXPECT_TRUE(s.complete);
    EXPECT_TRUE(s.leftSet.contains(4));
    EXPECT_FALSE(s.leftSet.contains(3));
    EXPECT_TRUE(s.rightSet.contains(3));
    for (int n : {1, 2, 3, 4})
        EXPECT_TRUE(s.pairedSet.contains(n)) << n;
    EXPECT_FALSE(s.pairedSet.contains(5));
}

TEST(UpdatePairs, AHalfFilledRowIsIncomplete)
{
    std::vector<TPairRow> rows{{"1", "2"}, {"", "5"}};
    const TPairsSummary s = UpdatePairs(rows);
    // The row {"", "5"} does not count towards P and makes the table incomplete, yet its 5 is
    // already in pairedSet.
    EXPECT_EQ(s.P, 1);
    EXPECT_FALSE(s.complete);
    EXPECT_TRUE(s.pairedSet.contains(5));
    std::vector<TPairRow> none(3);
    EXPECT_TRUE(UpdatePairs(none).complete);  // no pairs at all may be saved
}

TEST(UpdatePairs, NumbersAbove255AreKeptApart)
{
    // 300 - 256 = 44, so a set that kept only the low byte of a number would confuse the two
    // landmarks of this pair.
    std::vector<TPairRow> rows{{"300", "44"}};
    const TPairsSummary s = UpdatePairs(rows);
    EXPECT_TRUE(s.leftSet.contains(300));
    EXPECT_FALSE(s.leftSet.contains(44));
    EXPECT_TRUE(s.rightSet.contains(44));
}

TEST(UpdatePairs, TypedTextIsAConversionError)
{
    std::vector<TPairRow> rows{{"1", "x"}};
    try {
        UpdatePairs(rows);
        // Reached only when UpdatePairs did not throw; without it the test would pass silently.
        ADD_FAILURE();
    } catch (const ConversionError& e) {
        EXPECT_STREQ(e.what(), "'x' is not a valid integer value");
    }
}

TEST(SymPairs, SixLandmarksGiveThreeRows)
{
    TSymPairs pairs(6);
    EXPECT_EQ(pairs.RowCount(), 3);
    // An odd number of landmarks rounds up: 5 need (5 + 1) / 2 = 3 rows, the same as 6.
    EXPECT_EQ(TSymPairs(5).RowCount(), 3);
    EXPECT_EQ(pairs.LMList(), (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
}

TEST(SymPairs, DropOnOccupiedCellReturnsItsLandmark)
{
    TSymPairs pairs(6);
    pairs.DropOnCell(0, 1, 0);  // "1" to Left of row 1
    EXPECT_FALSE(pairs.Summary().complete);
    // The first drop took "1" out of the list, so index 0 now means "2". The "1" it displaces goes
    // to the end of the list, not back to its old place.
    pairs.DropOnCell(0, 1, 0);  // "2" replaces it
    EXPECT_EQ(pairs.Rows()[0], (TPairRow{"2", ""}));
    EXPECT_EQ(pairs.LMList(), (std::vector<std::string>{"3", "4", "5", "6", "1"}));
}

TEST(SymPairs, DraggingBackEmptiesTheCellAndRowsMoveUp)
{
    TSymPairs pairs(6);
    pairs.AddPair(1, 2, 1);
    pairs.AddPair(3, 4, 2);
    pairs.ReturnToList(1, 0);
    // After the first return the row is {"", "2"}, still half filled, so it stays row 1 and this
    // call finds the "2" there. Only once both cells are empty does {"3", "4"} move up.
    pairs.ReturnToList(1, 1);
    EXPECT_EQ(pairs.Rows()[0], (TPairRow{"3", "4"}));
    EXPECT_EQ(pairs.Summary().P, 1);
    EXPECT_EQ(pairs.LMList(), (std::vector<std::string>{"5", "6", "1", "2"}));
}

TEST(SymPairs, AddPairRefusesWhatTheListCannotGive)
{
    struct Case {
        int left, right;
        const char* message;
    };
    // The pair (1, 2) exists already. {7, 1} and {2, 0} each also contain a paired landmark, yet
    // the range message is expected, so the range of both numbers is checked before pairing. The
    // third argument of AddPair, 3, is only the pair number quoted in that message.
    const Case cases[] = {
        {7, 1, "Pair no. 3 (7)\nis out of range (1 - 6)."},
        {2, 0, "Pair no. 3 (0)\nis out of range (1 - 6)."},
        {5, 1, "Landmark 1 is already paired."},
        {2, 5, "Landmark 2 is already paired."},
        {5, 5, "Landmark 5 cannot be paired with itself."},
    };
    for (const Case& c : cases) {
        TSymPairs pairs(6);
        pairs.AddPair(1, 2, 1);
        const auto before = pairs.Rows();
        try {
            pairs.AddPair(c.left, c.right, 3);
            ADD_FAILURE() << c.message;
        } catch (const ElmkException& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(pairs.Rows(), before);
        // Landmarks 3 to 6 must remain. In {5, 1} the left landmark is available and only the
        // right one is refused, so a 5 taken too early would show up here.
        EXPECT_EQ(pairs.LMList().size(), 4u);
    }
}

class PairsFiles : public testing::Test {
protected:
    test::TempDir dir;
    std::vector<std::string> lines;
    test::RecordingPlatform platform;
    // Binds to platform and captures this, so platform must be declared above it and the fixture
    // must stay where it is. The text is copied into lines because a string_view does not own it.
    RunContext run{.platform = platform, .listing = [this](std::string_view s) { lines.emplace_back(s); }};
};

TEST_F(PairsFiles, CreateWritesThePairsAndReadsBack)
{
    TSymPairs pairs(6);
    pairs.AddPair(1, 2, 1);
    pairs.AddPair(3, 4, 2);
    const std::string out = dir / "pairs.qmx";
    CreatePairsFile(run, pairs.Rows(), pairs.Summary(), out);
    EXPECT_EQ(test::ReadBytes(out), test::ReadBytes(test::DataFile("operations", "two_pairs.qmx")));
    EXPECT_THAT(lines, testing::ElementsAre("Saving sym pairs file to: " + out, "File saved."));
    TextReader reader(out);
    QmxMatrix m;
    ASSERT_TRUE(ReadQmxMatrix(reader, NumberFormat{}, m));
    EXPECT_EQ(m.nRows, 2);
    EXPECT_EQ(*m.colLabels, (TarrayString{"Left", "Right"}));
    // Cells count from 1 and hold text: row 2, column 1 is the left landmark of the second pair.
    EXPECT_EQ(m.cells(2, 1), "3");
}

TEST_F(PairsFiles, IncompleteOrEmptyTableWritesNoFile)
{
    // A matrix of no rows would not read back.
    struct Case {
        std::vector<TPairRow> rows;
        const char* message;
    };
    const Case cases[] = {
        {{{"1", ""}, {"2", "3"}}, "Every pair needs a left and a right landmark."},
        {{{"", ""}, {"", ""}}, "No landmark pairs, nothing to save."},
    };
    // Each case is copied because UpdatePairs changes the rows it is given.
    for (Case c : cases) {
        const TPairsSummary s = UpdatePairs(c.rows);
        try {
            CreatePairsFile(run, c.rows, s, dir / "pairs.qmx");
            ADD_FAILURE() << c.message;
        } catch (const ElmkException& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_FALSE(std::filesystem::exists(dir / "pairs.qmx"));
        // The refusal comes before the "Saving" message too. Nothing clears lines between the
        // cases, so this covers both.
        EXPECT_TRUE(lines.empty());
    }
}

TEST_F(PairsFiles, ReflectedKeepsPairedLandmarksMirrored)
{
    auto input = LoadLmkFile(test::DataFile("operations", "six_landmarks.lmk"), NumberFormat{});
    TSymPairs pairs(6);
    pairs.AddPair(4, 3, 1);
    pairs.AddPair(1, 2, 2);
    const std::string out = dir / "reflected.lmk";
    // Landmarks 5 and 6 are in no pair, so they are left out of the reflected file.
    SaveReflected(run, *input, pairs.Summary(), out);
    EXPECT_EQ(test::ReadBytes(out), test::ReadBytes(test::DataFile("operations", "six_reflected.lmk")));
    EXPECT_THAT(lines, testing::ElementsAre("Save reflected specimens to file: " + out));
    EXPECT_EQ((*input)[0].nLM(), 6);  // the input is not changed
    EXPECT_EQ((*input)[0].getXY3(1, 2), 1.0);
}

TEST_F(PairsFiles, ReflectedQmxReadsBack)
{
    auto input = LoadLmkFile(test::DataFile("operations", "six_landmarks.lmk"), NumberFormat{});
    TSymPairs pairs(6);
    pairs.AddPair(1, 6, 1);
    pairs.AddPair(2, 5, 2);
    const std::string out = dir / "reflected.qmx";
    SaveReflected(run, *input, pairs.Summary(), out);
    TextReader reader(out);
    QmxMatrix m;
    ASSERT_TRUE(ReadQmxMatrix(reader, NumberFormat{}, m));
    // Four paired landmarks with two coordinates each give 8 columns. The last is the y of
    // landmark 6, negated.
    EXPECT_EQ(m.nCols, 8);
    EXPECT_EQ(m.cells(1, 8), "-6.00000");
}

TEST_F(PairsFiles, ReflectedThreeDimensionalNegatesZ)
{
    TdataList list;
    list.Add(test::Specimen3D({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}}, "T"));
    TSymPairs pairs(4);
    pairs.AddPair(2, 4, 1);
    const std::string out = dir / "reflected.lmk";
    SaveReflected(run, list, pairs.Summary(), out);
    // Landmarks 1 and 3 are unpaired and dropped. For the kept 2 and 4 only the last coordinate
    // changes sign: 6 becomes -6, while 4 and 5 stay.
    EXPECT_EQ(test::ReadBytes(out),
              "LM3=2\r\n4.00000 5.00000 -6.00000\r\n10.00000 11.00000 -12.00000\r\nID=T\r\n");
}

TEST_F(PairsFiles, LandmarksAbove255ArePairedAndKept)
{
    TdataList list;
    auto s = std::make_unique<TSpecimen>(300, 2);
    for (int i = 1; i <= 300; ++i)
        s->PutXY(i, Tcoords{static_cast<double>(i), 1});
    s->setID("big");
    list.Add(std::move(s));
    TSymPairs pairs(300);
    pairs.AddPair(1, 300, 1);
    pairs.AddPair(256, 2, 2);
    EXPECT_TRUE(pairs.Summary().pairedSet.contains(300));
    const std::string out = dir / "reflected.lmk";
    SaveReflected(run, list, pairs.Summary(), out);
    // Kept landmarks come out in ascending number, 1, 2, 256, 300, whatever the order of the
    // pairs.
    EXPECT_EQ(test::ReadBytes(out), "LM=4\r\n1.00000 -1.00000\r\n2.00000 -1.00000\r\n"
                                    "256.00000 -1.00000\r\n300.00000 -1.00000\r\nID=big\r\n");
    const std::string pairsOut = dir / "pairs.qmx";
    CreatePairsFile(run, pairs.Rows(), pairs.Summary(), pairsOut);
    // Here the table order is kept instead, so 256 stays on the left of 2.
    EXPECT_EQ(test::ReadBytes(pairsOut), "\" output from sym\r\n1 2 2L 0\r\nLeft Right\r\n1 300\r\n256 2\r\n");
}

}  // namespace
}  // namespace marlix::ops
