/*
 * Checks the text written for specimen lists, both character by character and by reading it back.
 * Small builders supply outlines with predictable values, and richFile supplies a text with many
 * kinds of line. The round-trip tests pass that text through reader, writer and reader again, then
 * hand both lists to expectSameSpecimens. Reading and writing must use the same number format,
 * since the decimal character differs between them.
 */
#include "formats/lmk_file.h"
#include "support/lmk_support.h"
#include "formats/text_writer.h"
#include "model/lmkcnst.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace marlix {
namespace {

using ::testing::HasSubstr;
using ::testing::ThrowsMessage;
using namespace test;

// Returns the lines without their CR LF. An empty line stays as an empty string, so a stray one
// shifts the indexes and the count that a test checks. Text that ends in CR LF adds no extra
// entry, because start then equals the size.
std::vector<std::string> splitCrLf(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "every line must end with CR LF";
        // Leaving the loop here matters: npos + 2 would wrap round to 1 and the scan would start
        // over.
        if (end == std::string::npos)
            break;
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Radii are numbered from 1 and grow by 0.5, so n = 45 ends at 22.5. Halves are exact in binary
// and in five decimals, which lets tests compare them with ==. A clockwise outline is written with
// a negative count, such as RADII=-45.
std::unique_ptr<TOutline> radiiOutline(int n, bool clockwise)
{
    auto o = std::make_unique<TOutline>(n, 10, 20, OutlineRadii, 15.5, 16.25);
    o->setClockwise(clockwise);
    for (int i = 1; i <= n; ++i)
        o->putri(i, i * 0.5);
    return o;
}

// Codes run 1 to 7, then 0, and repeat, so the text starts 1234567012 and code 200 is 200 % 8 = 0.
std::unique_ptr<TOutline> chainOutline(int n)
{
    auto o = std::make_unique<TOutline>(n, -3, 4, OutlineChain, 0.0, 0.0);
    for (int i = 1; i <= n; ++i)
        o->Puti(i, static_cast<std::uint8_t>(i % 8));
    return o;
}

TEST(WriteLmkFile, WritesTheCanonicalForm)
{
    auto list = readLmk("LM=3\n12.5 -0.25\n1 2\n3 4\n");
    EXPECT_EQ(writeLmk(*list), "LM=3\r\n12.50000 -0.25000\r\n1.00000 2.00000\r\n3.00000 4.00000\r\nID=0\r\n");
    // The same list is written twice, so this also shows that the first writing left the
    // coordinates unchanged. Only the decimal character differs.
    EXPECT_EQ(writeLmk(*list, kComma), "LM=3\r\n12,50000 -0,25000\r\n1,00000 2,00000\r\n3,00000 4,00000\r\nID=0\r\n");
    // Ranges are recomputed and baseY set to yMax for specimens without an image.
    EXPECT_EQ(list->Items(0).baseY(), 4.0);
}

TEST(WriteLmkFile, WritesOptionalLinesInTheirOrder)
{
    TdataList list;
    auto& s = list.Add(std::make_unique<TSpecimen>(0, 3));
    s.setScale(0.0254);
    s.setVariables("OrigNum=3 ");
    s.setComment("c ");
    s.setID("7 ");
    s.setImageFn("C:\\img\\a b.tif");
    s.setBaseY(-5);
    // An outline list that exists but is empty must produce no OUTLINES line.
    s.setOutlineList(std::make_unique<TOutlineList>());
    auto& one = list.Add(std::make_unique<TSpecimen>(1, 2));
    // A scale of 1 must produce no SCALE line, while 0.0254 above is written with six decimals.
    one.setScale(1);
    EXPECT_EQ(writeLmk(list),
              "LM3=0\r\n"
              "IMAGE=C:\\img\\a b.tif\r\n"
              "ID=7 \r\n"
              "COMMENT=c \r\n"
              "VARIABLES=OrigNum=3 \r\n"
              "SCALE=0.025400\r\n"
              "LM=1\r\n"
              "0.00000 0.00000\r\n");
    // The reference s is used after a second Add, so the test relies on the list keeping earlier
    // specimens in place.
    EXPECT_EQ(s.baseY(), -5.0);  // has an image: left alone
}

TEST(WriteLmkFile, BreaksRadiiAndChainCodesIntoLines)
{
    TdataList list;
    auto& s = list.Add(std::make_unique<TSpecimen>(0, 2));
    s.setOutlineList(std::make_unique<TOutlineList>());
    s.OutlineList()->Add(radiiOutline(45, true));
    s.OutlineList()->Add(radiiOutline(40, false));
    s.OutlineList()->Add(chainOutline(250));
    s.OutlineList()->Add(chainOutline(200));
    const auto lines = splitCrLf(writeLmk(list));
    // One LM line and one OUTLINES line, then 5 for 45 radii, 4 for 40 radii, 5 for 250 codes and
    // 4 for 200 codes make 20. An empty line after a full last row would raise the count.
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(lines[0], "LM=0");
    EXPECT_EQ(lines[1], "OUTLINES=4");
    EXPECT_EQ(lines[2], "RADII=-45");
    EXPECT_EQ(lines[3], "10 20 15.50000 16.25000");
    EXPECT_EQ(lines[4].substr(0, 17), " 0.50000 1.00000 ");
    // Each radius takes a leading blank plus its digits: 8 characters below 10 and 9 from 10.00000
    // on, so this row has 19 * 8 + 9 = 161.
    EXPECT_EQ(lines[4].size(), 19u * 8 + 9);  // radii 1..20, the last one 10.00000
    EXPECT_EQ(lines[5].size(), 20u * 9);
    EXPECT_EQ(lines[6], " 20.50000 21.00000 21.50000 22.00000 22.50000");
    EXPECT_EQ(lines[7], "RADII=40");
    EXPECT_EQ(lines[10].size(), 20u * 9);
    EXPECT_EQ(lines[11], "CHAIN=250");  // no empty line after 40 radii
    EXPECT_EQ(lines[12], "-3 4");
    EXPECT_EQ(lines[13].size(), 100u);
    EXPECT_EQ(lines[13].substr(0, 10), "1234567012");
    // Chain codes break after 100 characters, so 250 codes give rows of 100, 100 and 50.
    EXPECT_EQ(lines[14].size(), 100u);
    EXPECT_EQ(lines[15].size(), 50u);
    EXPECT_EQ(lines[16], "CHAIN=200");
    EXPECT_EQ(lines[18].size(), 100u);
    EXPECT_EQ(lines[19].size(), 100u);

    auto back = readLmk(writeLmk(list));
    const TOutlineList& outlines = *back->Items(0).OutlineList();
    ASSERT_EQ(outlines.Count(), 4);
    EXPECT_EQ(outlines[0].n(), 45);
    EXPECT_TRUE(outlines[0].clockwise());
    EXPECT_EQ(outlines[0].getri(45), 22.5);
    EXPECT_EQ(outlines[2].n(), 250);
    EXPECT_EQ(outlines[3].geti(200), 0);
}

TEST(WriteLmkFile, CurveWithoutPointsReadsBack)
{
    TdataList list;
    auto& s = list.Add(std::make_unique<TSpecimen>(0, 2));
    s.CreateCurve(0);
    s.CreateCurve(1).PutXY(1, Tcoords{1, 2});
    const std::string text = writeLmk(list);
    // The empty curve keeps its POINTS=0 line; without it the second curve would be read back as
    // the first.
    EXPECT_EQ(text, "LM=0\r\nCURVES=2\r\nPOINTS=0\r\nPOINTS=1\r\n1.00000 2.00000\r\n");
    auto back = readLmk(text);
    ASSERT_EQ(back->Items(0).nCurves(), 2);
    EXPECT_EQ(back->Items(0).GetNcurvesI(1), 0);
    EXPECT_EQ(back->Items(0).getCXY(2, 1), (Tcoords{1, 2}));
}

// A file holding every kind of line, in values the canonical form keeps exactly.
std::string richFile(char d)
{
    std::string text =
        "LM=3\n1.5 -2.25\n100 0.00001\n-7 8\n"
        "CURVES=2\nPOINTS=2\n1 2\n3.5 4.5\nPOINTS=1\n-1 -2\n"
        "OUTLINES=4\n"
        "POINTS=2\n1 2\n3 4\n"
        "RADII=-25\n10 20 15.5 16.5\n 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25.25\n"
        "RADIIXY=2\n5 6\n-7 8\n"
        "CHAIN=103\n-3 4\n" +
        std::string(103, '5') +
        "\n"
        "IMAGE=C:\\images\\wing 1.tif\nID=Left wing\nCOMMENT=some comment\nVARIABLES=OrigNum=5\nSCALE=0.0254\n"
        "LM3=2\n1 2 3\n-4.5 5 6.125\nID=second\nOUTLINES=0\n"
        "LM=0\nCURVES=1\nPOINTS=0\nSCALE=2\n"
        "LM=1\n0 0\n";
    // This replaces every point, including the one in the image name, which becomes "wing 1,tif"
    // for a comma. That does no harm, as both compared lists stem from the same text.
    for (char& c : text)
        if (c == '.')
            c = d;
    return text;
}

// Specimens and outlines are indexed from 0, but landmarks, curves and points from 1. The ASSERT
// checks on counts and kinds come before the loops that depend on them, so that no index runs past
// the shorter list. A failed ASSERT leaves only this helper, and the calling test goes on.
void expectSameSpecimens(const TdataList& a, const TdataList& b)
{
    ASSERT_EQ(a.Count(), b.Count());
    EXPECT_EQ(a.AnyImages(), b.AnyImages());
    for (int k = 0; k < a.Count(); ++k) {
        SCOPED_TRACE(k);
        const TSpecimen& x = a[k];
        const TSpecimen& y = b[k];
        EXPECT_EQ(x.nDims(), y.nDims());
        ASSERT_EQ(x.nLM(), y.nLM());
        for (int i = 1; i <= x.nLM(); ++i)
            for (int j = 1; j <= x.nDims(); ++j)
                EXPECT_EQ(x.getXY3(i, j), y.getXY3(i, j));
        ASSERT_EQ(x.nCurves(), y.nCurves());
        for (int c = 1; c <= x.nCurves(); ++c) {
            ASSERT_EQ(x.GetNcurvesI(c), y.GetNcurvesI(c));
            for (int j = 1; j <= x.GetNcurvesI(c); ++j)
                EXPECT_EQ(x.getCXY(c, j), y.getCXY(c, j));
        }
        // A missing outline list counts as 0, the same as an empty one, because writing does not
        // keep the two apart.
        const int outlinesX = x.OutlineList() ? x.OutlineList()->Count() : 0;
        const int outlinesY = y.OutlineList() ? y.OutlineList()->Count() : 0;
        ASSERT_EQ(outlinesX, outlinesY);
        for (int o = 0; o < outlinesX; ++o) {
            const TOutline& p = (*x.OutlineList())[o];
            const TOutline& q = (*y.OutlineList())[o];
            ASSERT_EQ(p.kind(), q.kind());
            ASSERT_EQ(p.n(), q.n());
            EXPECT_EQ(p.clockwise(), q.clockwise());
            EXPECT_EQ(p.x1(), q.x1());
            EXPECT_EQ(p.y1(), q.y1());
            EXPECT_EQ(p.xBar(), q.xBar());
            EXPECT_EQ(p.yBar(), q.yBar());
            for (int i = 1; i <= p.n(); ++i) {
                // Each kind has its own accessor for its values, so the kinds must already be
                // known to match.
                switch (p.kind()) {
                case OutlineChain: EXPECT_EQ(p.geti(i), q.geti(i)); break;
                case OutlineRadii: EXPECT_EQ(p.getri(i), q.getri(i)); break;
                case OutlineRadiiXY:
                    EXPECT_EQ(p.getRij(i, 1), q.getRij(i, 1));
                    EXPECT_EQ(p.getRij(i, 2), q.getRij(i, 2));
                    break;
                case OutlineXY:
                    EXPECT_EQ(p.getPij(i, 1), q.getPij(i, 1));
                    EXPECT_EQ(p.getPij(i, 2), q.getPij(i, 2));
                    break;
                }
            }
        }
        EXPECT_EQ(x.ImageFn(), y.ImageFn());
        // A default ID ("2") comes back as a one-word ID with its blank ("2 ").
        EXPECT_TRUE(x.ID() == y.ID() || x.ID() + ' ' == y.ID()) << x.ID() << "|" << y.ID();
        EXPECT_EQ(x.comment(), y.comment());
        EXPECT_EQ(x.Variables(), y.Variables());
        EXPECT_EQ(x.scale(), y.scale());
    }
}

TEST(WriteLmkFile, RoundTripKeepsEverySpecimenUnderBothDecimalCharacters)
{
    for (const NumberFormat fmt : {kPoint, kComma}) {
        SCOPED_TRACE(fmt.decimal);
        auto original = readLmk(richFile(fmt.decimal), fmt);
        ASSERT_EQ(original->Count(), 4);
        const std::string written = writeLmk(*original, fmt);
        auto back = readLmk(written, fmt);
        expectSameSpecimens(*original, *back);
        // The empty outline list is not written, so it comes back as none.
        EXPECT_EQ(back->Items(1).OutlineList(), nullptr);
        // From the second writing on, the text no longer changes.
        const std::string again = writeLmk(*back, fmt);
        // The first writing may still differ from the second: a default ID "2" is written as
        // "ID=2", read back as "2 " and then written with the blank. After that the text is
        // stable.
        EXPECT_EQ(writeLmk(*readLmk(again, fmt), fmt), again);
    }
}

TEST(SaveLmkFile, WritesAFileThatLoadsBackAndReportsAFullDisk)
{
    auto list = readLmk(richFile('.'));
    const TempDir dir;
    const auto path = dir.path() / "save.lmk";
    SaveLmkFile(path, *list, kPoint);
    auto back = LoadLmkFile(path, kPoint);
    expectSameSpecimens(*list, *back);

    // On Linux, each write to /dev/full fails with "No space left on device". Where the device
    // does not exist, this part is skipped.
    if (std::filesystem::exists("/dev/full")) {
        EXPECT_THAT([&] { SaveLmkFile("/dev/full", *list, kPoint); },
                    ThrowsMessage<FileError>("Cannot write file \"/dev/full\": No space left on device"));
    }
}

}  // namespace
}  // namespace marlix
