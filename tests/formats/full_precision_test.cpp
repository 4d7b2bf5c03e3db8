// Full precision: every writer of coordinates and scales writes the shortest
// text that reads back to the very same double, and our readers read it.

#include "formats/lmk_file.h"
#include "formats/params.h"
#include "formats/qmx_reader.h"
#include "formats/qmx_writer.h"
#include "formats/text_reader.h"
#include "formats/text_writer.h"
#include "model/lmkcomm.h"
#include "support/exact_numbers.h"
#include "support/lmk_support.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace marlix {
namespace {

using test::allNumbers;
using test::coordinates;
using test::expectSameDoubles;
using test::exportedNumbers;
using test::readLmk;
using test::writeLmk;

// Starts from fromDecimal so that the list separator fits the decimal character, then asks for the
// shortest exact text. Only writers get this format; the readings below use plain fromDecimal, so
// the text alone must carry the value.
constexpr NumberFormat full(char decimal)
{
    NumberFormat format = NumberFormat::fromDecimal(decimal);
    format.fullPrecision = true;
    return format;
}

/// The values no fixed number of decimals keeps, each with the text that
/// gives it in a file (with '.'; ',' replaces it for the other decimal).
struct Value {
    std::string_view text;
    double value;
};
// Adding a value here extends the tests built on lmkOfValues. The texts need not be the shortest
// ones: 4.9406564584124654e-324 reads as the double that is written as 5e-324. A value equal to
// zero gets no SCALE line.
const Value kValues[] = {
    {"1e-300", 1e-300},
    {"1E300", 1e300},
    {"-0", -0.0},
    {"4.9406564584124654e-324", std::numeric_limits<double>::denorm_min()},
    {"-2.2250738585072009e-308", -2.2250738585072009e-308},  // the largest subnormal
    {"0.30000000000000004", 0.1 + 0.2},
    {"2.41948565601877E-004", 2.41948565601877E-004},
    {"-0.0000049", -4.9e-6},
    {"0.0021", 0.0021},
    {"-1.7976931348623157e308", -1.7976931348623157e308},
    {"123456.78901234567", 123456.78901234567},
    {"0.3333333333333333", 1.0 / 3.0},
};

// Replaces each point and leaves signs and exponents alone: "-1.7976931348623157e308" becomes
// "-1,7976931348623157e308".
std::string withDecimal(std::string_view text, char decimal)
{
    std::string s(text);
    for (char& c : s)
        if (c == '.')
            c = decimal;
    return s;
}

/// One specimen per value v: landmarks (v, -v) (v, 1) (1, v), a curve
/// point (v, v), a radii outline with centre (v, v) and radii v and -v, and
/// SCALE=v where a scale is written at all; then a 3-D specimen of every
/// value.
std::string lmkOfValues(char decimal)
{
    std::string text;
    std::string all3d;
    for (const Value& v : kValues) {
        // Negation is done on the text by putting "-" in front. For "0.0021" the first landmark is
        // "0.0021 -0.0021"; for "-0" it is first "-0 --0", which the loop further down turns into
        // "-0 0".
        const std::string t = withDecimal(v.text, decimal);
        text += "LM=3\n" + t + " -" + t + "\n" + t + " 1\n1 " + t + "\n";
        text += "CURVES=1\nPOINTS=1\n" + t + " " + t + "\n";
        text += "OUTLINES=1\nRADII=2\n0 0 " + t + " " + t + "\n " + t + " -" + t + "\n";
        // -0.0 compares equal to 0, so that specimen goes without a scale.
        if (v.value != 0)
            text += "SCALE=" + t + "\n";
        all3d += t + " " + t + " " + t + "\n";
    }
    // "--0" is no number: the negated texts above start with a single sign.
    for (std::size_t at = text.find("--"); at != std::string::npos; at = text.find("--"))
        text.erase(at, 2);
    // The 3-D specimen comes last, which twoDimensional relies on. It has one landmark per value,
    // with x, y and z alike.
    return text + "LM3=" + std::to_string(std::size(kValues)) + "\n" + all3d;
}

/// The 2-D specimens of lmkOfValues, read with `decimal`.
std::unique_ptr<TdataList> twoDimensional(char decimal)
{
    auto list = readLmk(lmkOfValues(decimal), NumberFormat::fromDecimal(decimal));
    // Indices start at 0, so Count() - 1 is the 3-D specimen. What remains has three 2-D landmarks
    // each, a shape that fits one matrix with equal rows.
    list->Delete(list->Count() - 1);
    return list;
}

// Each value goes through FormatShortestTo and through writeReal with full precision on, and both
// must give the same characters. Infinities and NaN are spelled in capitals, and -0 keeps its
// sign.
TEST(FormatShortest, WritesTheShortestTextThatReadsBackInTheChosenDecimal)
{
    const struct {
        double value;
        std::string_view point;
        std::string_view comma;
    } cases[] = {
        {12.5, "12.5", "12,5"},
        {-0.25, "-0.25", "-0,25"},
        {100, "100", "100"},
        {-0.0, "-0", "-0"},
        {0.1 + 0.2, "0.30000000000000004", "0,30000000000000004"},
        {1e-300, "1e-300", "1e-300"},
        {1e300, "1e+300", "1e+300"},
        {std::numeric_limits<double>::denorm_min(), "5e-324", "5e-324"},
        {-2.2250738585072014e-308, "-2.2250738585072014e-308", "-2,2250738585072014e-308"},
        {2.41948565601877E-004, "0.000241948565601877", "0,000241948565601877"},
        {std::numeric_limits<double>::infinity(), "INF", "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF", "-INF"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN", "NAN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.point);
        for (const char decimal : {'.', ','}) {
            char buf[kFormatShortestMaxLength];
            // The returned pointer marks the end of the text; the length is taken from it, so
            // nothing here depends on a terminating zero.
            const char* end = FormatShortestTo(buf, c.value, decimal);
            EXPECT_EQ(std::string_view(buf, static_cast<std::size_t>(end - buf)), decimal == '.' ? c.point : c.comma);
            TextWriter writer = TextWriter::toMemory();
            // With the last argument true, the 7 and 5 leave no trace: 12.5 comes out as "12.5",
            // without padding or trailing zeros.
            writer.writeReal(c.value, 7, 5, decimal, true);
            EXPECT_EQ(writer.str(), decimal == '.' ? c.point : c.comma);
        }
    }
}

TEST(FullPrecision, LmkWriterGivesBackEveryDoubleOfTheFirstReading)
{
    for (const char decimal : {'.', ','}) {
        SCOPED_TRACE(std::string("decimal ") + decimal);
        const auto first = readLmk(lmkOfValues(decimal), NumberFormat::fromDecimal(decimal));
        // The first reading itself must hold the values, or the round trip proves nothing.
        const std::vector<double> numbers = allNumbers(*first);
        // Item k holds value k, and its landmark 1, coordinate 1 is v itself. The bits are
        // compared because == would take -0 for 0.
        for (std::size_t k = 0; k < std::size(kValues); ++k)
            EXPECT_EQ(std::bit_cast<std::uint64_t>(first->Items(static_cast<int>(k)).getXY3(1, 1)),
                      std::bit_cast<std::uint64_t>(kValues[k].value))
                << kValues[k].text;

        const std::string text = writeLmk(*first, full(decimal));
        const auto second = readLmk(text, NumberFormat::fromDecimal(decimal));
        expectSameDoubles(numbers, allNumbers(*second));
    }
}

TEST(FullPrecision, FixedFormStaysTheDefault)
{
    const auto list = readLmk("LM=3\n2.41948565601877E-004 0.1\n1e-300 -0\n123.456789 4.9e-6\nSCALE=0.00210004\n");
    // Coordinates get five decimals and the scale six, so 4.9e-6 becomes 0.00000 and -0 loses its
    // sign. 123.456789 gives 123.45680, not 123.45679: it is first rounded to seven significant
    // digits, 123.4568, and then filled up to five decimals. ID=0 appears although the input has
    // no ID.
    const std::string expected =
        "LM=3\r\n0.00024 0.10000\r\n0.00000 0.00000\r\n123.45680 0.00000\r\nID=0\r\nSCALE=0.002100\r\n";
    EXPECT_EQ(writeLmk(*list), expected);
    // An explicit default format must give the same bytes as leaving the argument out.
    EXPECT_EQ(writeLmk(*list, NumberFormat{}), expected);
}

TEST(FullPrecision, QmxMatrixGivesBackEveryCoordinate)
{
    for (const char decimal : {'.', ','}) {
        SCOPED_TRACE(std::string("decimal ") + decimal);
        const auto list = twoDimensional(decimal);
        TextWriter out = TextWriter::toMemory();
        // The first false leaves SCALE out of the numbers. Most specimens here have one, so with
        // true the coordinates would come back multiplied.
        WriteQmxLandmarks(out, *list, full(decimal), false, false, false);
        TextReader in = TextReader::fromString(out.str());
        TdataList back;
        TSpecimen* last = nullptr;
        // A failed read stops the test here, before a partly filled list is compared.
        ASSERT_TRUE(ReadQmxLandmarks(in, NumberFormat::fromDecimal(decimal), last, back));
        expectSameDoubles(coordinates(*list), coordinates(back));
    }
}

TEST(FullPrecision, CsvTableGivesBackEveryCoordinate)
{
    for (const char decimal : {'.', ','}) {
        SCOPED_TRACE(std::string("decimal ") + decimal);
        const auto list = twoDimensional(decimal);
        const NumberFormat format = full(decimal);
        TextWriter out = TextWriter::toMemory();
        WriteCsvLandmarks(out, *list, format, false, true);
        // The exporter puts blanks beside the separators, so the blank has to split fields as
        // well. With the decimal comma the list separator must be another character, or numbers
        // would fall apart.
        const std::string separators{format.listSeparator, ' '};
        expectSameDoubles(coordinates(*list), exportedNumbers(out.str(), 2, separators, decimal, true));
    }
}

TEST(FullPrecision, MatlabScriptGivesBackEveryCoordinateWithThePoint)
{
    // MATLAB reads only the point, whatever the decimal character chosen.
    for (const char decimal : {'.', ','}) {
        SCOPED_TRACE(std::string("decimal ") + decimal);
        const auto list = twoDimensional(decimal);
        TextWriter out = TextWriter::toMemory();
        // The format asks for the comma in the second round, yet the numbers are parsed with '.'
        // in both.
        WriteMatlabLandmarks(out, *list, false, full(decimal));
        std::string text = out.str();
        const std::string start = "Matrix =[";
        const std::size_t at = text.find(start);
        // Must stop the test when the marker is absent: npos plus the marker's length wraps round
        // to a small number, and erase would cut a few characters and go on.
        ASSERT_NE(at, std::string::npos);
        // Drops all text before the matrix, so numbers in the script's earlier lines are not taken
        // for coordinates.
        text.erase(0, at + start.size());
        expectSameDoubles(coordinates(*list), exportedNumbers(text, 0, " ", '.', false));
    }
}

// The exported numbers must equal the double product bit for bit, so the order of arithmetic in
// the writer matters: dividing by 1/0.0021, say, could differ in the last digit.
TEST(FullPrecision, ScaledExportsWriteTheScaledProductInFull)
{
    const auto list = readLmk("LM=3\n0.1 1e-300\n3 -0\n2.41948565601877E-004 7\nSCALE=0.0021\n");
    TextWriter out = TextWriter::toMemory();
    WriteQmxLandmarks(out, *list, full('.'), true, false, false);
    TextReader in = TextReader::fromString(out.str());
    TdataList back;
    TSpecimen* last = nullptr;
    ASSERT_TRUE(ReadQmxLandmarks(in, NumberFormat{}, last, back));
    std::vector<double> scaled;
    // Computed from the list after the export, so the writer has to leave the coordinates unscaled
    // in memory; otherwise the scale would count twice here. -0 stays -0 in the product, and
    // 1e-300 becomes about 2.1e-303.
    for (const double v : coordinates(*list))
        scaled.push_back(v * 0.0021);
    expectSameDoubles(scaled, coordinates(back));
}

}  // namespace
}  // namespace marlix
