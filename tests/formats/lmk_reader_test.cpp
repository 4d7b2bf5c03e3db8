/*
 * Feeds short LMK texts and fixture files to the reader and compares what comes out: the list of
 * specimens, the boolean result, the exception or the messages shown. ReadLmkFile can end in three
 * ways: true with a filled list, false when a count is empty or -1 or a RADII header has the wrong
 * length, and an exception for other refusals. Tables of text and expected string cover the last
 * two through readOutcome, while LoadLmkFile turns false into an exception naming the file.
 * Specimens and outlines are indexed from 0, but landmarks, curves, points, radii and chain codes
 * from 1.
 */
#include "formats/lmk_file.h"
#include "support/lmk_support.h"
#include "support/recording_platform.h"
#include "formats/text_reader.h"
#include "formats/text_writer.h"
#include "model/lmkcnst.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace marlix {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::ThrowsMessage;
using namespace test;

// A file without a specimen is a success, not a format error; the rule that a file must begin with
// LM= or LM3= applies once a line with content is found. The second text mixes CR LF, LF, CR CR LF
// and lines of blanks, the last one without a line end.
TEST(ReadLmkFile, EmptyOrBlankFileGivesAnEmptyList)
{
    for (const std::string text : {"", "\r\n\n  \t\r\r\n "}) {
        auto reader = TextReader::fromString(text);
        auto list = std::make_unique<TdataList>();
        // The address of this local acts as a marker: the reader may set `first`, and the pointer
        // comparison below shows that it does so only when there is a specimen to point at.
        TSpecimen dummy(0, 2);
        TSpecimen* first = &dummy;
        EXPECT_TRUE(ReadLmkFile(reader, first, list, kPoint));
        // The list is passed as a unique_ptr by reference, so the call could leave it empty; the
        // assertion stops the test before Count() would go through a null pointer.
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->Count(), 0);
        EXPECT_EQ(first, &dummy);  // left unchanged
    }
}

// One specimen carries every block and keyword at once, so a block that takes one line too many or
// too few also spoils the checks of those after it.
TEST(ReadLmkFile, ReadsEveryPartOfASpecimen)
{
    // The values vary their spelling on purpose: tabs, leading blanks, 2e0 and +2 are all plain
    // numbers. RADII takes values across lines until its count is met, so "1.5 2.5", a blank line
    // and "3.5" make three radii. Text after the needed fields is ignored in outline points
    // ("extra") and in the start line of a chain ("ignored").
    const std::string text =
        "LM=4\r\n"
        "0 0\r\n"
        "2\t0\r\n"
        " 2.0 2e0 \r\n"
        "0 +2\r\n"
        "CURVES=2\r\n"
        "POINTS=2\r\n"
        "10 20\r\n"
        "30 40.5\r\n"
        "POINTS=0\r\n"
        "OUTLINES=4\r\n"
        "POINTS=2\r\n"
        "1.5 2.5 extra\r\n"
        "-3.5 4\r\n"
        "RADII=-3\r\n"
        "10 20 15.5 16.5\r\n"
        " 1.5 2.5\r\n"
        "\r\n"
        " 3.5\r\n"
        "RADIIXY=1\r\n"
        "7.5 8.49\r\n"
        "CHAIN=5\r\n"
        "3 4 ignored\r\n"
        "0 1\r\n"
        "2\r\n"
        "3 4 9\r\n"
        "IMAGE=  C:\\images\\wing 1.tif  \r\n"
        "id=Left wing\r\n"
        "COMMENT=hello there\r\n"
        "VARIABLES=OrigNum=5\r\n"
        "SCALE=0.0254\r\n";
    auto list = readLmk(text);
    ASSERT_EQ(list->Count(), 1);
    EXPECT_TRUE(list->AnyImages());
    const TSpecimen& s = list->Items(0);
    EXPECT_EQ(s.nDims(), 2);
    ASSERT_EQ(s.nLM(), 4);
    // Landmark 2 is the line written with a tab, and landmark 3 the one written as "2.0 2e0"
    // between blanks.
    EXPECT_EQ(s.GetXY(2), (Tcoords{2, 0}));
    EXPECT_EQ(s.GetXY(3), (Tcoords{2, 2}));
    EXPECT_EQ(s.GetXY(4), (Tcoords{0, 2}));
    // Centroid and ranges are computed right after the landmarks, before the curves.
    EXPECT_EQ(s.Centroid().x, 1.0);
    EXPECT_EQ(s.Centroid().y, 1.0);
    // The landmarks are the corners of a square of side 2 with centroid (1, 1). Each corner lies
    // at a squared distance of 1 + 1 = 2, the four add up to 8, and the size is the root of that
    // sum.
    EXPECT_DOUBLE_EQ(s.csize(), std::sqrt(8.0));
    EXPECT_EQ(s.xMax(), 2.0);

    ASSERT_EQ(s.nCurves(), 2);
    EXPECT_EQ(s.GetNcurvesI(1), 2);
    EXPECT_EQ(s.getCXY(1, 2), (Tcoords{30, 40.5}));
    // A curve with POINTS=0 still takes its place in the list, so the numbers of the curves after
    // it would not shift.
    EXPECT_EQ(s.GetNcurvesI(2), 0);

    const TOutlineList& outlines = *s.OutlineList();
    ASSERT_EQ(outlines.Count(), 4);
    const TOutline& points = outlines[0];
    EXPECT_EQ(points.kind(), OutlineXY);
    EXPECT_EQ(points.n(), 2);
    EXPECT_EQ(points.getPij(1, 1), 2);  // 1.5 rounds to even
    // Outline points are stored as whole numbers, and ties go to the even neighbour: 2.5 goes down
    // to 2 while -3.5 goes to -4. Rounding halves away from zero would give 3 here. Curve points,
    // in contrast, keep their fraction, as 40.5 above shows.
    EXPECT_EQ(points.getPij(1, 2), 2);
    EXPECT_EQ(points.getPij(2, 1), -4);
    const TOutline& radii = outlines[1];
    EXPECT_EQ(radii.kind(), OutlineRadii);
    // The sign of the count holds the direction: RADII=-3 means three radii taken clockwise, so
    // n() is 3 and not -3.
    EXPECT_TRUE(radii.clockwise());
    EXPECT_EQ(radii.n(), 3);
    EXPECT_EQ(radii.x1(), 10);
    EXPECT_EQ(radii.y1(), 20);
    EXPECT_EQ(radii.xBar(), 15.5);
    EXPECT_EQ(radii.yBar(), 16.5);
    // The third radius stands after a blank line, which the reader passes over while it still
    // needs values.
    EXPECT_EQ(radii.getri(3), 3.5);
    const TOutline& radiiXY = outlines[2];
    EXPECT_EQ(radiiXY.kind(), OutlineRadiiXY);
    // XY radii are rounded to whole numbers like outline points: 7.5 goes to its even neighbour 8,
    // and 8.49 goes down to 8. The plain radii above keep 3.5 as it is.
    EXPECT_EQ(radiiXY.getRij(1, 1), 8);
    EXPECT_EQ(radiiXY.getRij(1, 2), 8);
    const TOutline& chain = outlines[3];
    EXPECT_EQ(chain.kind(), OutlineChain);
    EXPECT_EQ(chain.x1(), 3);
    EXPECT_EQ(chain.y1(), 4);
    // CHAIN=5 is met by the digits 0 1, 2 and 3 4 from three lines; the 9 that ends the last of
    // them is not stored.
    ASSERT_EQ(chain.n(), 5);
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(chain.geti(i), i - 1);

    // Blanks around the value are cut, but the one inside the file name stays.
    EXPECT_EQ(s.ImageFn(), "C:\\images\\wing 1.tif");
    EXPECT_EQ(s.ID(), "Left wing");
    EXPECT_EQ(s.comment(), "hello there");
    // Only the first '=' ends the keyword, so the value may hold one itself. The blank at the end
    // is added because the text is a single word; "Left wing" and "hello there" have two words and
    // get none.
    EXPECT_EQ(s.Variables(), "OrigNum=5 ");
    EXPECT_EQ(s.scale(), 0.0254);
}

// A specimen without an ID line is named by its position, counted from 0. Keywords are read in any
// case, as lm= and Id= show. Unlike IMAGE or COMMENT, which may be given once per specimen, ID may
// be repeated.
TEST(ReadLmkFile, IdsDefaultToZeroBasedPositionsAndOneWordTextsEndWithABlank)
{
    auto list = readLmk("LM=1\n1 2\nLM=1\n1 2\nID=7\nID=8\nLM=1\n1 2\nlm=0\nId=Left wing\nCOMMENT=x\n");
    ASSERT_EQ(list->Count(), 4);
    EXPECT_EQ(list->Items(0).ID(), "0");
    EXPECT_EQ(list->Items(1).ID(), "8 ");  // a second ID replaces the first
    EXPECT_EQ(list->Items(2).ID(), "2");
    EXPECT_EQ(list->Items(3).ID(), "Left wing");
    EXPECT_EQ(list->Items(3).comment(), "x ");
    EXPECT_EQ(list->Items(3).nLM(), 0);
    EXPECT_FALSE(list->AnyImages());
    // An ID line never gives a numbered ID, even the specimen's own number.
    auto own = readLmk("LM=1\n1 2\nLM=1\n1 2\nID=1\n");
    EXPECT_TRUE(HasNumberedID(list->Items(0), 0));
    EXPECT_TRUE(HasNumberedID(list->Items(2), 2));
    // The third specimen has the default ID "2", so asking for number 1 must fail although the ID
    // is a numbered one.
    EXPECT_FALSE(HasNumberedID(list->Items(2), 1));
    EXPECT_FALSE(HasNumberedID(list->Items(1), 1));
    // ID=1 is stored as "1 " by the one-word rule, which is what tells it from the default "1" of
    // the same specimen.
    EXPECT_FALSE(HasNumberedID(own->Items(1), 1));
}

// Coordinates of LM3= specimens are reached through xyz(), and the centroid, computed for two
// dimensions only, keeps its zero.
TEST(ReadLmkFile, ReadsThreeDimensionalSpecimensWithoutCentroid)
{
    auto list = readLmk("LM3=2\n1 2 3\n4\t5\t6\n");
    const TSpecimen& s = list->Items(0);
    EXPECT_EQ(s.nDims(), 3);
    EXPECT_EQ(s.xyz()->GetXYZ(2), (Tcoords3{4, 5, 6}));
    EXPECT_EQ(s.Centroid().x, 0.0);
}

TEST(ReadLmkFile, ChainSkipsOtherCharactersAndZeroCountsReadNothing)
{
    // The start point of a chain is read by fields and may span lines, here 1 and 2. The codes are
    // then read by characters: from "0a8 9" only 0 counts, the blank line is passed over, and "1x2
    // 3 4" gives 1, 2 and 3. That fills the count of four, and the rest of the line is dropped.
    auto list = readLmk(
        "LM=0\nOUTLINES=3\n"
        "CHAIN=4\n 1\r\n 2\n0a8 9\n\n1x2 3 4\n"
        "CHAIN=0\n5 6\n"
        "RADII=0\n1 2 3 4\n"
        "ID=after\n");
    const TSpecimen& s = list->Items(0);
    EXPECT_EQ(s.nLM(), 0);
    const TOutlineList& outlines = *s.OutlineList();
    ASSERT_EQ(outlines.Count(), 3);
    EXPECT_EQ(outlines[0].x1(), 1);
    EXPECT_EQ(outlines[0].y1(), 2);
    ASSERT_EQ(outlines[0].n(), 4);
    EXPECT_EQ(outlines[0].geti(1), 0);
    EXPECT_EQ(outlines[0].geti(2), 1);
    EXPECT_EQ(outlines[0].geti(3), 2);
    EXPECT_EQ(outlines[0].geti(4), 3);
    EXPECT_EQ(outlines[1].n(), 0);
    // A chain of zero codes still consumes its start line "5 6", just as RADII=0 consumes its
    // header of four fields; left unread, these lines would be taken for the next keyword.
    EXPECT_EQ(outlines[1].x1(), 5);
    EXPECT_EQ(outlines[2].kind(), OutlineRadii);
    EXPECT_EQ(outlines[2].n(), 0);
    EXPECT_EQ(s.ID(), "after ");
}

// The count is -2 because -1 stands for an empty count and makes the reader stop with false. Other
// negative block counts act as zero, so ID= is read as the very next line.
TEST(ReadLmkFile, NegativeBlockCountsReadNoBlocks)
{
    auto list = readLmk("LM=1\n1 2\nCURVES=-2\nOUTLINES=-2\nID=x\n");
    const TSpecimen& s = list->Items(0);
    EXPECT_EQ(s.nCurves(), 0);
    // An OUTLINES= line creates the outline list even when no outline follows, so the pointer is
    // set and the list empty.
    ASSERT_NE(s.OutlineList(), nullptr);
    EXPECT_EQ(s.OutlineList()->Count(), 0);
    EXPECT_EQ(s.ID(), "x ");
}

TEST(ReadLmkFile, DecimalCommaFiles)
{
    // The comma applies to landmarks, to the centre and radii of an outline and to SCALE; fields
    // are still parted by blanks, so "1,5 -2,25" holds two values.
    auto list = readLmk("LM=1\n1,5 -2,25\nOUTLINES=1\nRADII=1\n1 2 3,5 4,5\n 0,5\nSCALE=0,5\n", kComma);
    const TSpecimen& s = list->Items(0);
    EXPECT_EQ(s.GetXY(1), (Tcoords{1.5, -2.25}));
    EXPECT_EQ(s.OutlineList()->Items(0).xBar(), 3.5);
    EXPECT_EQ(s.OutlineList()->Items(0).getri(1), 0.5);
    EXPECT_EQ(s.scale(), 0.5);
    // With '.', a scale written with a comma is still read.
    EXPECT_EQ(readLmk("LM=0\nSCALE=0,0254\n")->Items(0).scale(), 0.0254);
}

TEST(ReadLmkFile, StopsWithFalseOnEmptyCountsAndShortRadiiHeaders)
{
    struct Case {
        std::string text;
        // The result as readOutcome words it: "false: " and the reason when the reader stops, or
        // the type of the exception, a colon and its text.
        std::string outcome;
    };
    const Case cases[] = {
        {"LM=\n", "false: the count on line 1 (LM=) is empty or -1"},
        {"LM=1\n1 2\nLM3=-1\n", "false: the count on line 3 (LM3=) is empty or -1"},
        {"LM=1\n1 2\nCURVES=\n", "false: the count on line 3 (CURVES=) is empty or -1"},
        {"LM=1\n1 2\nCURVES=1\nPOINTS=\n", "false: the count on line 4 (POINTS=) is empty or -1"},
        {"LM=0\nOUTLINES=\n", "false: the count on line 2 (OUTLINES=) is empty or -1"},
        {"LM=0\nOUTLINES=1\nPOINTS=\n", "false: the count on line 3 (POINTS=) is empty or -1"},
        {"LM=0\nOUTLINES=1\nRADII=-1\n1 2 3 4\n 5\n", "false: the count on line 3 (RADII=) is empty or -1"},
        {"LM=0\nOUTLINES=1\nRADIIXY=\n", "false: the count on line 3 (RADIIXY=) is empty or -1"},
        {"LM=0\nOUTLINES=1\nCHAIN=\n", "false: the count on line 3 (CHAIN=) is empty or -1"},
        {"LM=0\nOUTLINES=1\nRADII=2\n1 2 3\n 5 6\n", "false: the RADII header on line 4 does not hold 4 fields"},
        {"LM=0\nOUTLINES=1\nRADII=2\n1 2 3 4 5\n 5 6\n", "false: the RADII header on line 4 does not hold 4 fields"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readOutcome(c.text), c.outcome);
    }
}

TEST(ReadLmkFile, FailureMessages)
{
    struct Case {
        std::string text;
        NumberFormat fmt;
        std::string outcome;
    };
    // The order of the checks shows in the messages. A foreign separator is looked for before
    // numbers are parsed, so "1,5 2,5" is reported as a comma and not as a bad value. The keyword
    // is upper-cased but not trimmed, which makes "Scale =1" the unknown "SCALE ". Landmark lines
    // must hold exactly two or three fields, and a blank line among them counts as a bad one.
    // POINTS=-3 is a range error although RADII=-3 is valid, since only RADII uses the sign.
    const Case cases[] = {
        {"ID=1\nLM=1\n1 2\n", kPoint, "ElmkException: Invalid format: a lmk file must begin with LM= or LM3="},
        {"LM=0\nNAME=x\n", kPoint, "ElmkException: Error in file,\nunrecognized parameter: NAME"},
        {"LM=0\nScale =1\n", kPoint, "ElmkException: Error in file,\nunrecognized parameter: SCALE "},
        {"LM=0\nCURVES=1\nPOINTS=0\nCURVES=1\nPOINTS=0\n", kPoint,
         "ElmkException: Error in file,\nCURVES given more than once\nfor same specimen"},
        {"LM=0\nOUTLINES=0\nOUTLINES=0\n", kPoint,
         "ElmkException: Error in file,\nOUTLINES given more than once\nfor same specimen"},
        {"LM=0\nIMAGE=a\nIMAGE=b\n", kPoint,
         "ElmkException: Error in file,\nIMAGE given more than once\nfor same specimen"},
        {"LM=0\nCOMMENT=a\nCOMMENT=b\n", kPoint,
         "ElmkException: Error in file,\nCOMMENT given more than once\nfor same specimen"},
        {"LM=0\nVARIABLES=a\nVARIABLES=b\n", kPoint,
         "ElmkException: Error in file,\nVARIABLES given more than once\nfor same specimen"},
        {"LM=0\nSCALE=2\nSCALE=2\n", kPoint,
         "ElmkException: Error in file,\nSCALE given more than once\nfor same specimen"},
        {"LM=0\nCURVES=1\nCOUNT=2\n", kPoint, "ElmkException: Error in file,\nPOINTS= not found"},
        {"LM=0\nOUTLINES=1\nCURVE=2\n", kPoint, "ElmkException: Error in file,\nPOINTS= or CHAIN= or RADII= not found"},
        {"LM=x\n", kPoint, "ElmkException: Error in file,\n\"x\" not a valid integer"},
        {"lm=21\tPf-001\n", kPoint, "ElmkException: Error in file,\n\"21\tPf-001\" not a valid integer"},
        {"LM=1\n1,5 2,5\n", kPoint,
         "ElmkException: , character found but decimal option set to .\nChange decimal separation character?"},
        {"LM=1\n1;5 2;5\n", kComma,
         "ElmkException: ; character found but decimal option set to ,\nChange decimal separation character?"},
        {"LM=1\n1 2 3\n", kPoint, "ElmkException: Error in reading coordinates: 1 2 3"},
        {"LM=2\n1 2\n\n3 4\n", kPoint, "ElmkException: Error in reading coordinates: "},
        {"LM3=1\n1 2\r\n", kPoint, "ElmkException: Error in reading coordinates: 1 2"},
        {"LM=1\n1.5 2.5\n", kComma,
         "ElmkException: '1.5' is not a valid floating point value\nBad decimal character in coordinates?"},
        {"LM=1\nnan nan\n", kPoint,
         "ElmkException: 'nan' is not a valid floating point value\nBad decimal character in coordinates?"},
        {"LM=0\nCURVES=1\nPOINTS=1\n1 x\n", kPoint,
         "ElmkException: 'x' is not a valid floating point value\nBad decimal character in coordinates?"},
        {"LM=0\nOUTLINES=1\nPOINTS=1\n1 2.5.\n", kPoint,
         "ElmkException: '2.5.' is not a valid floating point value\nBad decimal character in XY points? should be:."},
        {"LM=0\nOUTLINES=1\nRADII=1\n1 2 3.5 4.5\n 0.5\n", kComma,
         "ElmkException: '3.5' is not a valid floating point value\nBad decimal character in radii? should be:,"},
        {"LM=0\nOUTLINES=1\nRADII=1\n1.5 2 3 4\n 0.5\n", kPoint,
         "ElmkException: Error in file,\n\"1.5\" not a valid integer\nBad decimal character in radii? should be:."},
        {"LM=0\nOUTLINES=1\nRADII=2\n1 2 3 4\n 0.5 x\n", kPoint,
         "ElmkException: 'x' is not a valid floating point value\nBad decimal character in radii? should be:."},
        {"LM=0\nOUTLINES=1\nRADIIXY=1\n1 y\n", kPoint,
         "ElmkException: 'y' is not a valid floating point value\nBad decimal character in XY radii?"},
        {"LM=0\nOUTLINES=1\nCHAIN=2\n1 x\n01\n", kPoint, "ElmkException: Error in reading outline for specimen 1 (ID=0"},
        {"LM=0\nSCALE=abc\n", kPoint, "ConversionError: 'abc' is not a valid floating point value"},
        {"LM=-2\n", kPoint, "RangeError: Range check error"},
        {"LM3=-5\n", kPoint, "RangeError: Range check error"},
        {"LM=0\nCURVES=1\nPOINTS=-3\n", kPoint, "RangeError: Range check error"},
        {"LM=0\nOUTLINES=1\nRADIIXY=-3\n", kPoint, "RangeError: Range check error"},
        {"LM=0\nOUTLINES=1\nCHAIN=-3\n", kPoint, "RangeError: Range check error"},
        {"LM=0\nOUTLINES=1\nPOINTS=-3\n", kPoint, "RangeError: Range check error"},
        {"LM=0\nOUTLINES=1\nPOINTS=1\n5\n", kPoint, "ListIndexError: List index out of bounds (1)"},
        {"LM=0\nOUTLINES=1\nRADII=2\n1 2 3 4\n 1 2 3\n", kPoint,
         "ElmkException: subscript out of bounds in\nTVect.puti: 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readOutcome(c.text, c.fmt), c.outcome);
    }
}

// A count larger than what the file holds must end in a message that says how far reading came.
// Messages number specimens from 1, but the ID in them is the zero-based default, hence "specimen
// 2 (ID=1)".
TEST(ReadLmkFile, FileEndingInsideABlockFailsWithAClearMessage)
{
    struct Case {
        std::string text;
        std::string outcome;
    };
    // Counts of 2000000000 check that memory is not reserved by the count alone: that many
    // landmarks of two doubles would need 32 GB. CHAIN= has a limit of 12000 codes, tested before
    // any code is read. Blank lines at the end do not count as data, so the radii "1 2 3" followed
    // by blanks give 3.
    const Case cases[] = {
        {"LM=2000000000\n1 2\n3 4\n5 6\n",
         "ElmkException: Error in file,\nend of file reached after 3 of 2000000000 landmarks\nfor specimen 1 (ID=0)"},
        {"LM=1\n1 2\nLM3=5\n1 2 3",
         "ElmkException: Error in file,\nend of file reached after 1 of 5 landmarks\nfor specimen 2 (ID=1)"},
        {"LM=0\nCURVES=3\nPOINTS=1\n1 2\n",
         "ElmkException: Error in file,\nend of file reached after 1 of 3 curves\nfor specimen 1 (ID=0)"},
        {"LM=0\nCURVES=1\nPOINTS=2000000000\n1 2\n",
         "ElmkException: Error in file,\nend of file reached after 1 of 2000000000 curve points\nfor specimen 1 (ID=0)"},
        {"LM=0\nOUTLINES=2\nCHAIN=1\n0 0\n1\n",
         "ElmkException: Error in file,\nend of file reached after 1 of 2 outlines\nfor specimen 1 (ID=0)"},
        {"LM=0\nOUTLINES=1\nPOINTS=9\n1 2\n",
         "ElmkException: Error in file,\nend of file reached after 1 of 9 outline points\nfor specimen 1 (ID=0)"},
        {"LM=0\nOUTLINES=1\nRADII=2000000000\n1 2 3 4\n 1 2 3\n\n  \n",
         "ElmkException: Error in file,\nend of file reached after 3 of 2000000000 radii\nfor specimen 1 (ID=0)"},
        {"LM=0\nOUTLINES=1\nRADII=5\n",
         "ElmkException: Error in file,\nend of file reached after 0 of 5 radii\nfor specimen 1 (ID=0)"},
        {"LM=0\nOUTLINES=1\nRADIIXY=4\n1 2\n",
         "ElmkException: Error in file,\nend of file reached after 1 of 4 XY radii\nfor specimen 1 (ID=0)"},
        {"LM=0\nID=w\nOUTLINES=1\nCHAIN=2000000\n0 0\n0123\n",
         "ElmkException: Error in file,\nCHAIN=2000000 is longer than 12000 codes\nfor specimen 1 (ID=w )"},
        {"LM=0\nOUTLINES=1\nCHAIN=8\n0 0\n0123\n  \n",
         "ElmkException: Error in file,\nend of file reached after 4 of 8 chain codes\nfor specimen 1 (ID=0)"},
        {"LM=0\nOUTLINES=1\nCHAIN=8\n0\n", "ElmkException: Error in reading outline for specimen 1 (ID=0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readOutcome(c.text), c.outcome);
    }
}

// A line without '=' is reported through the platform and then handled as if the previous keyword
// stood there with an empty value. What follows depends on that keyword, as the blocks below show.
TEST(ReadLmkFile, LinesWithoutEqualsShowAMessageAndKeepThePreviousKeyword)
{
    {
        // Each block has its own platform, so the list of errors starts empty and ElementsAre can
        // demand exactly one message.
        RecordingPlatform platform;
        // Blank line where a curve's POINTS= line belongs.
        EXPECT_EQ(readOutcome("LM=0\nCURVES=1\n\nPOINTS=1\n1 2\n", platform),
                  "ElmkException: Error in file,\nPOINTS= not found");
        EXPECT_THAT(platform.errors, ElementsAre("Error in input file, \"=\" not found"));
    }
    {
        RecordingPlatform platform;
        // A stray line after an ID= line gives an ID of one blank.
        auto list = readLmk("LM=0\nID=5\nstray text\n", platform);
        // The empty value replaces the earlier "5 ", and the blank added to short texts is all
        // that is left.
        EXPECT_EQ(list->Items(0).ID(), " ");
        EXPECT_THAT(platform.errors, ElementsAre("Error in input file, \"=\" not found"));
    }
    {
        RecordingPlatform platform;
        // A stray line after an LM= line is an empty count.
        EXPECT_EQ(readOutcome("LM=0\nstray\n", platform), "false: the count on line 2 (LM=) is empty or -1");
    }
    {
        RecordingPlatform platform;
        // On the first line there is no earlier keyword to fall back on, so the message is
        // followed by the refusal of the whole file.
        EXPECT_EQ(readOutcome("# comment line\nLM=0\n", platform),
                  "ElmkException: Invalid format: a lmk file must begin with LM= or LM3=");
        EXPECT_THAT(platform.errors, ElementsAre("Error in input file, \"=\" not found"));
    }
    {
        RecordingPlatform platform;
        // With one field on the line, the second value is taken as an empty text: the platform is
        // told of too few tokens, and converting the empty text then throws.
        EXPECT_EQ(readOutcome("LM=0\nOUTLINES=1\nRADIIXY=1\n5\n", platform),
                  "ElmkException: '' is not a valid floating point value\nBad decimal character in XY radii?");
        EXPECT_THAT(platform.errors, ElementsAre("Too few tokens in input parameter line"));
    }
}

// The three specimens differ in kind (two-dimensional, without landmarks, three-dimensional), and
// each gives one call; the ID line gives none.
TEST(ReadLmkFile, LetsEventsRunOncePerSpecimen)
{
    RecordingPlatform platform;
    readLmk("LM=1\n1 2\nLM=0\nLM3=1\n1 2 3\nID=x\n", platform);
    EXPECT_EQ(platform.events, 3);
}

// Among 600 specimens the 256th and the 512th report, hence two fractions. Each specimen takes 9
// characters, 5 of them for its LM= line, so the first report comes at 255 * 9 + 5 = 2300 of 5400
// characters, about 0.43.
TEST(ReadLmkFile, ReportsTheFractionReadEvery256Specimens)
{
    RecordingPlatform platform;
    std::string text;
    for (int k = 0; k < 600; ++k)
        text += "LM=1\n1 2\n";
    readLmk(text, platform);
    ASSERT_EQ(platform.fractions.size(), 2u);
    // The 256th LM= line has been read when its specimen begins.
    EXPECT_DOUBLE_EQ(platform.fractions[0], 255.0 * 9 / text.size() + 5.0 / text.size());
    EXPECT_GT(platform.fractions[1], platform.fractions[0]);
    EXPECT_LE(platform.fractions[1], 1.0);
}

// These fixtures come from disk, so opening the file is covered as well. If CR CR LF were read as
// two line ends, a blank line would follow each LM= line and the landmarks would be refused.
TEST(ReadLmkFile, CrCrLfAndCrOnlyFixturesReadAsOneLineEndPerLine)
{
    for (const char* name : {"crcrlf_two_specimens.lmk", "cr_two_specimens.lmk"}) {
        SCOPED_TRACE(name);
        const auto path = std::filesystem::path(MARLIX_TEST_DATA_DIR) / "lmk" / name;
        auto list = LoadLmkFile(path, kPoint);
        ASSERT_EQ(list->Count(), 2);
        EXPECT_EQ(list->Items(0).nLM(), 2);
        EXPECT_EQ(list->Items(0).GetXY(2), (Tcoords{436, 262}));
        EXPECT_EQ(list->Items(0).ImageFn(), "wing 1.jpg");
        EXPECT_EQ(list->Items(0).ID(), "first ");
        EXPECT_EQ(list->Items(1).nLM(), 3);
        EXPECT_EQ(list->Items(1).ID(), "1");
        EXPECT_EQ(list->Items(1).GetXY(3), (Tcoords{5, 6}));  // last line without a line end
    }
}

// Landmarks, curves, outlines read by lines, by tokens across lines (RADII)
// and by characters (CHAIN): every line-end form gives what LF gives.
TEST(ReadLmkFile, EveryLineEndFormReadsTheSameSpecimens)
{
    const std::string lf =
        "LM=3\n1 2\n3 4\n5 6\nID=first\n\n"
        "CURVES=1\nPOINTS=2\n7 8\n9 10\n"
        "OUTLINES=2\nRADII=3\n10 20 15.5 16.5\n1.5 2.5\n3.5\n"
        "CHAIN=5\n1 2\n0 1\n2\n3 4\n"
        "LM=3\n1 2\n3 4\n5 6\nSCALE=0.5\n";
    // The LF text is checked by itself first; without this, two equally wrong or empty readings
    // would compare as equal below.
    auto expected = readLmk(lf);
    ASSERT_EQ(expected->Count(), 2);
    ASSERT_EQ(expected->Items(0).OutlineList()->Count(), 2);
    EXPECT_EQ((*expected->Items(0).OutlineList())[1].n(), 5);
    EXPECT_EQ(expected->Items(1).scale(), 0.5);
    // Writing the list back to text compares whole specimens at once. The output is closed before
    // its text is taken.
    auto written = [](TdataList& list) {
        auto out = TextWriter::toMemory();
        WriteLmkFile(out, list, kPoint);
        out.close();
        return out.str();
    };
    const std::string expectedText = written(*expected);

    for (const std::string& end : kOtherLineEnds) {
        // PrintToString shows the control characters as escapes, so a failure names the line end
        // that caused it.
        SCOPED_TRACE(testing::PrintToString(end));
        auto list = readLmk(WithLineEnds(lf, end));
        EXPECT_EQ(list->Count(), 2);
        EXPECT_EQ(written(*list), expectedText);
    }
}

// The reader's false carries no exception, so LoadLmkFile makes one from the path and the reason.
// A file that cannot be opened gives FileError instead.
TEST(LoadLmkFile, NamesTheFileWhenTheReaderStopsAndPassesErrorsUnchanged)
{
    const auto dir = std::filesystem::path(MARLIX_TEST_DATA_DIR) / "lmk";
    const auto stops = dir / "empty_count.lmk";
    EXPECT_THAT([&] { LoadLmkFile(stops, kPoint); },
                ThrowsMessage<ElmkException>("File \"" + stops.string() +
                                             "\" was not read:\nthe count on line 4 (LM=) is empty or -1"));
    EXPECT_THAT([&] { LoadLmkFile(dir / "crcrlf_two_specimens.lmk", kComma); },
                ThrowsMessage<ElmkException>(HasSubstr("Bad decimal character in coordinates?")));
    EXPECT_THROW(LoadLmkFile(dir / "no_such_file.lmk", kPoint), FileError);
}

TEST(TxyReadFile, ReadsCoordinateLinesWithTheCoordinateChecks)
{
    // One reader serves four calls. The first takes three lines, among them one with a quoted
    // number, and each failing call uses up the line it refuses: the second meets "1,5 2,5", the
    // third "1 2 3" and the fourth the end of the text.
    auto reader = TextReader::fromString("1 2\n3\t4\n\"5\" 6\n1,5 2,5\n1 2 3\n");
    Txy xy(3);
    xy.ReadFile(reader, kPoint);
    EXPECT_EQ(xy.GetXY(3), (Tcoords{5, 6}));
    Txy bad(1);
    EXPECT_THAT([&] { bad.ReadFile(reader, kPoint); },
                ThrowsMessage<ElmkException>(", character found but decimal option set to .\n"
                                             "Change decimal separation character?"));
    EXPECT_THAT([&] { bad.ReadFile(reader, kPoint); },
                ThrowsMessage<ElmkException>("Error in reading coordinates: 1 2 3"));
    EXPECT_THAT([&] { bad.ReadFile(reader, kPoint); },
                ThrowsMessage<ElmkException>("Error in reading coordinates: end of file after 0 of 1 lines"));

    auto reader3 = TextReader::fromString("1 2 3\n4.5 5 6\n");
    Txyz xyz(2);
    EXPECT_THAT([&] { xyz.ReadFile(reader3, kComma); },
                ThrowsMessage<ElmkException>(HasSubstr("Bad decimal character in coordinates?")));
    EXPECT_EQ(xyz.GetXYZ(1), (Tcoords3{1, 2, 3}));  // lines before the failing one are kept
}

}  // namespace
}  // namespace marlix
