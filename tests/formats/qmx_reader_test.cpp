#include "formats/qmx_reader.h"

#include "formats/lmk_file.h"
#include "formats/params.h"
#include "formats/text_reader.h"
#include "formats/text_writer.h"
#include "model/lmkcomm.h"
#include "model/platform.h"
#include "support/lmk_support.h"
#include "support/recording_platform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <typeinfo>

using namespace marlix;
using testing::ThrowsMessage;

namespace {

const NumberFormat point = NumberFormat::fromDecimal('.');
const NumberFormat comma = NumberFormat::fromDecimal(',');

using Labels = std::optional<std::vector<std::string>>;
using Table = std::vector<std::vector<std::string>>;

QmxMatrix readMatrix(const std::string& text, NumberFormat format = point, Platform& platform = SilentPlatform())
{
    auto in = TextReader::fromString(text);
    in.setPlatform(platform);
    QmxMatrix m;
    EXPECT_TRUE(ReadQmxMatrix(in, format, m));
    return m;
}

Table cellsOf(const QmxMatrix& m)
{
    Table t;
    for (std::size_t r = 1; r <= m.cells.nRows(); ++r) {
        t.emplace_back();
        for (std::size_t c = 1; c <= m.cells.nCols(); ++c)
            t.back().emplace_back(m.cells(r, c));
    }
    return t;
}

std::unique_ptr<TdataList> readLandmarks(const std::string& text, NumberFormat format = point)
{
    auto in = TextReader::fromString(text);
    auto list = std::make_unique<TdataList>();
    TSpecimen* last = nullptr;
    EXPECT_TRUE(ReadQmxLandmarks(in, format, last, *list));
    EXPECT_TRUE(list->Count() > 0 && last == &(*list)[list->Count() - 1]);
    return list;
}

}  // namespace

TEST(ReadQmxMatrix, HeaderFormsLabelsAndContinuedRows)
{
    struct Case {
        const char* name;
        std::string text;
        NumberFormat format;
        int rows, cols, flag;
        std::string code;
        int dims;
        Labels rowLabels, colLabels;
        Table cells;
    };
    const Case cases[] = {
        {"comment, L rows and L columns",
         "\" a comment\r\n1 2L 4L 0\r\nA B\r\nX1 Y1 X2 Y2\r\n1 2 3 4\r\n5 6 7 8\r\n", point, 2, 4, 0, "9999", 2,
         Labels{{"A", "B"}}, Labels{{"X1", "Y1", "X2", "Y2"}}, {{"1", "2", "3", "4"}, {"5", "6", "7", "8"}}},
        {"blank lines and apostrophe comments before the header, lower-case letters",
         "\n  \n' note\n  \" another\n1 3l 2l 0\nA\nB C D\nx y\n1 2\n3 4\n5 6\n", point, 3, 2, 0, "9999", 2,
         Labels{{"A", "B", "C", "D"}}, Labels{{"x", "y"}}, {{"1", "2"}, {"3", "4"}, {"5", "6"}}},
        {"B: the label is the row's first field",
         "1 2b 3 0\nfirst 1 2 3\n\"second row\"\n4 5 6\n", point, 2, 3, 0, "9999", 2,
         Labels{{"first", "second row"}}, std::nullopt, {{"1", "2", "3"}, {"4", "5", "6"}}},
        {"E: the label follows the last value, on the same line or the next",
         "1 2E 2 0\n1 2 one\n3\n4\n\ntwo ignored\n", point, 2, 2, 0, "9999", 2, Labels{{"one", "two"}},
         std::nullopt, {{"1", "2"}, {"3", "4"}}},
        {"row over two lines, rest of a line ignored, blank lines skipped",
         "1 2 6 0\n1 2 3 4\n\n5 6 7 8\n\t9 10 11 12\n13 14\n", point, 2, 6, 0, "9999", 2, std::nullopt,
         std::nullopt, {{"1", "2", "3", "4", "5", "6"}, {"9", "10", "11", "12", "13", "14"}}},
        {"missing-value flag, code and DIM after the code",
         "1 1 3 1 -99 DIM=3 ignored\n1 . 3\n", point, 1, 3, 1, "-99", 3, std::nullopt, std::nullopt,
         {{"1", "-99", "3"}}},
        {"DIM after the flag, any case; a lone decimal character sets the flag",
         "1 1 3 0 dim=3\n, 2,5 +3e1\n", comma, 1, 3, 1, "9999", 3, std::nullopt, std::nullopt,
         {{"9999", "2,5", "+3e1"}}},
        {"a field after the flag that is not DIM= is ignored",
         "1 1 2 0 -99 DIM=3\n1 2\n", point, 1, 2, 0, "9999", 2, std::nullopt, std::nullopt, {{"1", "2"}}},
        {"CR CR LF line ends and tabs",
         "1 1L 2 0\r\r\nrow\r\r\n1.5\t-2.\r\r\n", point, 1, 2, 0, "9999", 2, Labels{{"row"}}, std::nullopt,
         {{"1.5", "-2."}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QmxMatrix m = readMatrix(c.text, c.format);
        EXPECT_EQ(m.nRows, c.rows);
        EXPECT_EQ(m.nCols, c.cols);
        EXPECT_EQ(m.missingFlag, c.flag);
        EXPECT_EQ(m.missingCode, c.code);
        EXPECT_EQ(m.dims, c.dims);
        EXPECT_EQ(m.rowLabels, c.rowLabels);
        EXPECT_EQ(m.colLabels, c.colLabels);
        EXPECT_EQ(cellsOf(m), c.cells);
    }
}

TEST(ReadQmxMatrix, CellAccessIsChecked)
{
    const QmxMatrix m = readMatrix("1 2 3 0\n1 2 3\n4 5 6\n");
    EXPECT_EQ(m.cells.cell(2, 3), "6");
    EXPECT_THROW(m.cells.cell(3, 1), RangeError);
    EXPECT_THROW(m.cells.cell(1, 4), RangeError);
    EXPECT_THROW(m.cells.cell(0, 1), RangeError);
}

TEST(ReadQmxMatrix, Failures)
{
    struct Case {
        std::string text;
        NumberFormat format;
        std::string message;
    };
    const std::string decimalMessage = ", character found but decimal option set to .\nChange decimal separation character?";
    const Case elmk[] = {
        {"", point, "Empty file"},
        {" \r\n\r\n\t\r\n", point, "Empty file"},
        {"\" only a comment\r\n' and another\r\n\r\n", point, "Empty file"},
        {"LM=10\n1 2\n", point, "Wrong format, perhaps this is a lmk file?"},
        {"\n  lm3=2\n", point, "Wrong format, perhaps this is a lmk file?"},
        {"1 2 3\n", point, "Bad format for QMX header line."},
        {"\" c\n1 2L 3L\n", point, "Bad format for QMX header line."},
        {"2 2 3 0\n", point, "Must be Qmxstat matrix type = 1"},
        {"1 2 3 1\n1 2 3\n", point, "Missing value code must be provided."},
        {"1 2 3 1 9,9\n", point, decimalMessage},
        {"1 0 3 0\n1 2 3\n", point, "Bad format for QMX header line.\nThe number of rows must be 1 or more."},
        {"1 -2L 3 0\nA B\n", point, "Bad format for QMX header line.\nThe number of rows must be 1 or more."},
        {"1 2 0L 0\n", point, "Bad format for QMX header line.\nThe number of columns must be 1 or more."},
        {"1 3L 2 0\nA B\n\n", point, "End of file reading row labels."},
        {"1 2L 3L 0\nA B\nX Y\n", point, "End of file reading column labels."},
        {"1 2 2 0\n1 2\n3\n", point, "End of file reading row 2."},
        {"1 2B 2 0\na 1 2\nb\n", point, "End of file reading row 2."},
        {"1 1E 2 0\n1 2\n \n", point, "End of file reading end label for row 1."},
        {"1 1 2 0\n1 x\n", point, "Invalid data value (x) for row 1, column 2"},
        {"1 2 2 0\n1 2\n3 nan\n", point, "Invalid data value (nan) for row 2, column 2"},
        {"1 2 2 0\n1 2\n3 inf\n", point, "Invalid data value (inf) for row 2, column 2"},
        {"1 1 2 0\n1,5 2\n", point, decimalMessage},
        {"1 1 2 0\n1.5 2\n", comma, "Invalid data value (1.5) for row 1, column 1"},
        {"1 1 2 0\n1;5 2\n", comma,
         "; character found but decimal option set to ,\nChange decimal separation character?"},
        {"1 1 2 1 NA\n1 .\n", point, "Invalid data value (NA) for row 1, column 2"},
        // Counts far beyond the data fail at the end of the file, storage growing with the data only.
        {"1 2147483647 2 0\n1 2\n", point, "End of file reading row 2."},
        {"1 2147483647L 2 0\nA B C\n", point, "End of file reading row labels."},
        {"1 2 2147483647L 0\nA B\nX\n", point, "End of file reading column labels."},
        {"1 2 2147483647 0\n1 2\n3 4\n", point, "End of file reading row 1."},
    };
    for (const auto& c : elmk) {
        SCOPED_TRACE(c.text);
        auto in = TextReader::fromString(c.text);
        QmxMatrix m;
        EXPECT_THAT([&] { ReadQmxMatrix(in, c.format, m); }, ThrowsMessage<ElmkException>(testing::StrEq(c.message)));
    }
    const Case conversions[] = {
        {"1 x 3 0\n", point, "'x' is not a valid integer value"},
        {"1 L 3 0\n", point, "'L' is not a valid integer value"},
        {"1 2X 3 0\n", point, "'2X' is not a valid integer value"},
        {"1 2 3.0 0\n", point, "'3.0' is not a valid integer value"},
        {"1 2 3 no\n", point, "'no' is not a valid integer value"},
        {"1 2 3 0 DIM=three\n", point, "'three' is not a valid integer value"},
        {"1 99999999999 3 0\n", point, "'99999999999' is not a valid integer value"},
    };
    for (const auto& c : conversions) {
        SCOPED_TRACE(c.text);
        auto in = TextReader::fromString(c.text);
        QmxMatrix m;
        EXPECT_THAT([&] { ReadQmxMatrix(in, c.format, m); },
                    ThrowsMessage<ConversionError>(testing::StrEq(c.message)));
    }
}

TEST(ReadQmxMatrix, LetsEventsRunBeforeEvery200thRow)
{
    std::string text = "1 450 1 0\n";
    for (int k = 0; k < 450; ++k)
        text += "1\n";
    test::RecordingPlatform counting;
    readMatrix(text, point, counting);
    EXPECT_EQ(counting.events, 2);
}

TEST(ReadQmxLandmarks, TurnsRowsIntoSpecimens)
{
    const auto list = readLandmarks("1 3 9 0 DIM=3\n"
                                    "1 2 3 4 5 6 7 8 9\n"
                                    "0 0 0 2 0 0 0 2 0\n"
                                    "-1 -1 -1 1 1 1 0 0 3\n");
    ASSERT_EQ(list->Count(), 3);
    EXPECT_FALSE(list->AnyImages());
    const TSpecimen& s = (*list)[1];
    EXPECT_EQ(s.nDims(), 3);
    EXPECT_EQ(s.nLM(), 3);
    EXPECT_EQ(s.ID(), "Spec2");
    EXPECT_EQ((*list)[0].ID(), "Spec1");
    EXPECT_EQ((*list)[2].ID(), "Spec3");
    EXPECT_EQ(s.getXY3(2, 1), 2);
    EXPECT_EQ(s.getXY3(3, 2), 2);
    EXPECT_EQ(s.ImageFn(), "");
    EXPECT_EQ(s.scale(), 0);
    // Centroids and ranges are computed for every specimen, 3-D included.
    EXPECT_DOUBLE_EQ(s.Centroid().x, 2.0 / 3);
    EXPECT_DOUBLE_EQ(s.Centroid().y, 2.0 / 3);
    EXPECT_DOUBLE_EQ(s.xMax(), 2);
    EXPECT_GT(s.csize(), 0);
}

TEST(ReadQmxLandmarks, EveryLineEndFormGivesTheSameSpecimens)
{
    const std::string lf = "\" comment\n1 3L 6L 0\nA\n\"B C\" D\nX1 Y1 X2 Y2 X3 Y3\n"
                           "1 2 3 4\n5 6\n\n7 8 9 10 11 12\n13 14 15 16 17 18\n";
    for (const std::string& end : test::kOtherLineEnds) {
        SCOPED_TRACE(testing::PrintToString(end));
        const auto list = readLandmarks(test::WithLineEnds(lf, end));
        ASSERT_EQ(list->Count(), 3);
        EXPECT_EQ((*list)[1].ID(), "B C");
        EXPECT_EQ((*list)[0].GetXY(3), (Tcoords{5, 6}));
        EXPECT_EQ((*list)[2].GetXY(1), (Tcoords{13, 14}));
    }
}

TEST(ReadQmxLandmarks, LabelsBecomeIDsAndImageNames)
{
    const auto list = readLandmarks("1 5B 6 0\n"
                                    "wing1.jpg 0 0 1 0 1 1\n"
                                    "plain 0 0 1 0 1 1\n"
                                    "\"\" 0 0 1 0 1 1\n"
                                    "\"with blank.tif\" 0 0 1 0 1 1\n"
                                    "x 0,5 0 1 0 1 1\n",
                                    comma);
    ASSERT_EQ(list->Count(), 5);
    EXPECT_EQ((*list)[0].ID(), "wing1.jpg");
    EXPECT_EQ((*list)[0].ImageFn(), "wing1.jpg");
    EXPECT_EQ((*list)[1].ID(), "plain");
    EXPECT_EQ((*list)[1].ImageFn(), "");
    EXPECT_EQ((*list)[2].ID(), "Spec3");
    EXPECT_EQ((*list)[3].ID(), "with blank.tif");
    EXPECT_EQ((*list)[3].ImageFn(), "with blank.tif");
    EXPECT_EQ((*list)[4].GetXY(1).x, 0.5);
    EXPECT_EQ((*list)[4].nDims(), 2);
}

TEST(ReadQmxLandmarks, Refusals)
{
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"\" two rows of four\n1 2L 4L 0\nA B\nX1 Y1 X2 Y2\n1 2 3 4\n5 6 7 8\n", "Error: cannot use < 3 landmarks"},
        {"1 3L 6L 0 DIM=3\nA B C\nX1 Y1 Z1 X2 Y2 Z2\n1 2 3 4 5 6\n1 2 3 4 5 6\n1 2 3 4 5 6\n",
         "Error: cannot use < 3 landmarks"},
        {"1 1 6 0\n1 2 3 . 5 6\n", "No misssing values permitted"},
        {"1 1 6 1 -1\n1 2 3 4 5 6\n", "No misssing values permitted"},
        {"1 1 7 1 -1\n1 2 3 4 5 6 7\n", "No misssing values permitted"},
        {"1 1 7 0\n1 2 3 4 5 6 7\n", "Error: number of columns not a multple of dimensions"},
        {"1 1 8 0 DIM=3\n1 2 3 4 5 6 7 8\n", "Error: number of columns not a multple of dimensions"},
        {"1 1 6 0 DIM=0\n1 2 3 4 5 6\n", "Error: number of dimensions must be 2 or 3"},
        {"1 1 12 0 DIM=4\n1 2 3 4 5 6 7 8 9 10 11 12\n", "Error: number of dimensions must be 2 or 3"},
        {"LM=3\n1 2\n", "Wrong format, perhaps this is a lmk file?"},
        // Specimens made before the error are released.
        {"1 3 6 0\n1 2 3 4 5 6\n1 2 3 4 5 6\n1 2\n", "End of file reading row 3."},
        {"1 2 6 0\n1 2 3 4 5 6\n1 2 3 . 5 6\n", "No misssing values permitted"},
        {"1 2 2147483646 0\n1 2 3 4\n", "End of file reading row 1."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto in = TextReader::fromString(c.text);
        TdataList list;
        TSpecimen* last = nullptr;
        EXPECT_THAT([&] { ReadQmxLandmarks(in, point, last, list); },
                    ThrowsMessage<ElmkException>(testing::StrEq(c.message)));
        EXPECT_EQ(list.Count(), 0);
    }
}

TEST(ReadQmxLandmarks, ValuesEqualParseRealBitForBit)
{
    // Plain values take a shortcut in the reader; every form must still give
    // exactly ParseReal's double.
    std::vector<std::string> texts = {"0",     "-0",         "436.",     ".5",         "-.25", "007.50",
                                      "1e3",   "+1",         "-2.5E-3",  "0.1",        "0.3",  "123456789012345",
                                      "1234567890123456", "9007199254740993", "0.000000000000001",
                                      "99999.99999", "-12345.678901234"};
    unsigned seed = 7;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (int k = 0; k < 3000; ++k) {
        std::string t = next() % 3 == 0 ? "-" : "";
        const unsigned before = next() % 9;
        const unsigned after = next() % 10;
        for (unsigned i = 0; i < before; ++i)
            t += static_cast<char>('0' + next() % 10);
        if (after > 0 || before == 0) {
            t += '.';
            for (unsigned i = 0; i < after + (before == 0 ? 1 : 0); ++i)
                t += static_cast<char>('0' + next() % 10);
        }
        texts.push_back(t);
    }
    while (texts.size() % 6 != 0)
        texts.push_back("1");
    for (char decimal : {'.', ','}) {
        SCOPED_TRACE(decimal);
        std::string text = "1 1 " + std::to_string(texts.size()) + " 0\n";
        for (auto t : texts) {
            for (char& c : t)
                if (c == '.')
                    c = decimal;
            text += t + ' ';
        }
        const auto list = readLandmarks(text, NumberFormat::fromDecimal(decimal));
        const TSpecimen& s = (*list)[0];
        for (std::size_t i = 0; i < texts.size(); ++i) {
            std::string t = texts[i];
            for (char& c : t)
                if (c == '.')
                    c = decimal;
            const double expected = ParseReal(t, NumberFormat::fromDecimal(decimal));
            const double got = s.getXY3(static_cast<int>(i / 2 + 1), static_cast<int>(i % 2 + 1));
            ASSERT_EQ(std::signbit(got), std::signbit(expected)) << t;
            ASSERT_EQ(got, expected) << t;
        }
    }
}

namespace {

// The specimens of a list as the LMK writer writes them: coordinates, IDs
// and image names at once.
std::string lmkText(TdataList& list)
{
    TextWriter text = TextWriter::toMemory();
    WriteLmkFile(text, list, point);
    return text.str();
}

// CheckQmxLandmarks and ReadQmxLandmarksEach on `text`, the specimens kept.
std::unique_ptr<TdataList> readEach(const std::string& text, NumberFormat format = point)
{
    auto first = TextReader::fromString(text);
    const QmxLandmarkShape shape = CheckQmxLandmarks(first, format);
    auto second = TextReader::fromString(text);
    auto labels = TextReader::fromString(text);
    auto list = std::make_unique<TdataList>();
    ReadQmxLandmarksEach(
        second, &labels, format, shape, [&](std::unique_ptr<TSpecimen> s) { list->Add(std::move(s)); },
        [] { throw ElmkException("changed"); });
    EXPECT_EQ(list->Count(), shape.nRows);
    return list;
}

}  // namespace

TEST(ReadQmxLandmarksEach, GivesTheSpecimensOfTheWholeReading)
{
    const std::string texts[] = {
        "\" comment\r\n\r\n' another\r\n1 3 6 0\r\n1 2 3 4 5 6\r\n7 8\r\n9 10 11 12\r\n1.5 -2 3 4 5 6\r\n",
        // Labels on lines of their own, over several lines and with extra
        // fields on the last, then column labels.
        "1 4L 6L 0\nsp1 sp.2\n\"\" sp4.jpg extra more\nX1 Y1 X2 Y2 X3 Y3\n1 2 3 4 5 6\n1 2 3 4 5 6 ignored\n"
        "\n1 2 3 4\n5 6\n1 2 3 4 5 6\n",
        "1 3B 9 0 DIM=3\na.tif 1 2 3 4 5 6 7 8 9\nb 1 2 3\n4 5 6 7 8 9\n\"\" 1 2 3 4 5 6 7 8 9\n",
        "1 3E 6 0 DIM=2\n1 2 3 4 5 6 first\n1 2 3 4 5 6\nsecond.jpg\n1 2 3 4 5 6 \"\"\n",
        "1 2l 6l 0 DIM=2\nA B\nc1 c2 c3 c4 c5 c6\n1 2 3 4 5 6\n1 2 3 4 5 6\n",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(lmkText(*readEach(text)), lmkText(*readLandmarks(text)));
    }
    const std::string decimalComma = "1 1B 6 0\nx.jpg 0,5 0 1 0 1 1,25\n";
    EXPECT_EQ(lmkText(*readEach(decimalComma, comma)), lmkText(*readLandmarks(decimalComma, comma)));
}

TEST(ReadQmxLandmarksEach, CheckRefusesWhatTheWholeReadingRefuses)
{
    const std::string texts[] = {
        "",
        "LM=3\n1 2\n",
        "1 2 3\n",
        "1 3L 6 0\nA B\n",
        "1 2L 6L 0\nA B\nX\n",
        "1 2 6 0\n1 2 3 4 5 6\n1 2\n",
        "1 2E 6 0\n1 2 3 4 5 6\n",
        "1 1 6 0\n1 2 3 . 5 6\n",
        "1 1 7 0\n1 2 3 4 5 6 7\n",
        "1 1 6 0 DIM=4\n1 2 3 4 5 6\n",
        "1 1 4 0\n1 2 3 4\n",
        // Errors of the data come before the landmark checks.
        "1 2 7 0\n1 2 3 4 5 6 7\n1 2 3 4 5 6 x\n",
        "1 2 6 0\n1 2 3 . 5 6\n1 2 3 4 5\n",
        "1 1 6 0\n1,5 2 3 4 5 6\n",
        "1 x 6 0\n",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        std::string whole = "accepted";
        try {
            readLandmarks(text);
        } catch (const MarlixError& e) {
            whole = std::string(typeid(e).name()) + ": " + e.what();
        }
        std::string check = "accepted";
        try {
            auto in = TextReader::fromString(text);
            CheckQmxLandmarks(in, point);
        } catch (const MarlixError& e) {
            check = std::string(typeid(e).name()) + ": " + e.what();
        }
        EXPECT_NE(whole, "accepted");
        EXPECT_EQ(check, whole);
    }
}

TEST(ReadQmxLandmarksEach, AFileThatDiffersFromTheFirstReadingIsChanged)
{
    auto first = TextReader::fromString("1 2 6 0\n1 2 3 4 5 6\n1 2 3 4 5 6\n");
    const QmxLandmarkShape shape = CheckQmxLandmarks(first, point);
    for (const char* now : {"1 3 6 0\n1 2 3 4 5 6\n1 2 3 4 5 6\n1 2 3 4 5 6\n", "1 2 6 0\n1 2 3 4 5 6\n1 2 3 . 5 6\n",
                            "1 2B 6 0\na 1 2 3 4 5 6\nb 1 2 3 4 5 6\n", "1 2 9 0 DIM=3\n1 2 3 4 5 6 7 8 9\n"}) {
        SCOPED_TRACE(now);
        auto second = TextReader::fromString(now);
        EXPECT_THAT(
            [&] {
                ReadQmxLandmarksEach(second, nullptr, point, shape, [](std::unique_ptr<TSpecimen>) {},
                                     [] { throw ElmkException("changed"); });
            },
            ThrowsMessage<ElmkException>("changed"));
    }
}
