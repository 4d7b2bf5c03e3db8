#include "formats/params.h"
#include "formats/coordinates.h"
#include "support/recording_platform.h"
#include "formats/text_reader.h"
#include "model/lmkcnst.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

namespace marlix {
namespace {

using ::testing::ElementsAre;
using ::testing::ThrowsMessage;
using test::RecordingPlatform;

constexpr NumberFormat kPoint = NumberFormat::fromDecimal('.');
constexpr NumberFormat kComma = NumberFormat::fromDecimal(',');

TEST(ReadKeywordLine, SplitsKeywordValueAndRest)
{
    struct Case {
        std::string line;
        std::string keyword;
        std::string value;
        std::string rest;
    };
    const Case cases[] = {
        {"LM=12", "LM", "12", ""},
        {"lm=12", "LM", "12", ""},
        {"LM =12", "LM ", "12", ""},
        {"ID=Left wing  specimen 4", "ID", "Left", "wing  specimen 4"},
        {"=5", "", "5", ""},
        {"VARIABLES=Area=25.750\r", "VARIABLES", "Area=25.750", ""},
        {"lm=21\tPf-001", "LM", "21\tPf-001", ""},
        {"ID=  x   y  \t", "ID", "x", "y"},
        {"IMAGE=", "IMAGE", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto reader = TextReader::fromString(c.line + "\nNEXT=1\n");
        std::string keyword = "OLD";
        std::string value;
        std::string rest;
        ReadKeywordLine(reader, keyword, value, rest);
        EXPECT_EQ(keyword, c.keyword);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(rest, c.rest);
        EXPECT_EQ(reader.readLine(), "NEXT=1");  // exactly one line was read
    }
}

TEST(ReadKeywordLine, RestIsCutTo999Characters)
{
    auto reader = TextReader::fromString("COMMENT=a " + std::string(1500, 'x'));
    std::string keyword, value, rest;
    ReadKeywordLine(reader, keyword, value, rest);
    EXPECT_EQ(rest, std::string(999, 'x'));
}

TEST(ReadKeywordLine, LineWithoutEqualsShowsErrorAndKeepsPreviousKeyword)
{
    RecordingPlatform platform;
    auto reader = TextReader::fromString("no equals here\n");
    reader.setPlatform(platform);
    std::string keyword = "ID";
    std::string value = "v";
    std::string rest = "r";
    ReadKeywordLine(reader, keyword, value, rest);
    EXPECT_EQ(keyword, "ID");
    EXPECT_EQ(value, "");
    EXPECT_EQ(rest, "");
    EXPECT_THAT(platform.errors, ElementsAre("Error in input file, \"=\" not found"));
}

TEST(ParseIntValue, EmptyGivesMinusOneAndBadTextRaises)
{
    EXPECT_EQ(ParseIntValue(""), -1);
    EXPECT_EQ(ParseIntValue("-1"), -1);
    EXPECT_EQ(ParseIntValue("12"), 12);
    EXPECT_EQ(ParseIntValue("+7"), 7);
    EXPECT_EQ(ParseIntValue("2000000000"), 2000000000);
    for (const char* bad : {"1a", "x", "3000000000", "1.5", " 1", "+-1", "+"}) {
        SCOPED_TRACE(bad);
        EXPECT_THAT([&] { ParseIntValue(bad); },
                    ThrowsMessage<ElmkException>("Error in file,\n\"" + std::string(bad) + "\" not a valid integer"));
    }
}

TEST(ParseInteger, EachSyntaxAcceptsItsOwnForms)
{
    constexpr IntegerSyntax strict{};
    constexpr IntegerSyntax plus{false, PlusSign::BeforeDigits};
    constexpr IntegerSyntax plusAnySign{false, PlusSign::BeforeAnySign};
    constexpr IntegerSyntax blanks{true, PlusSign::BeforeAnySign};
    struct Case {
        std::string_view text;
        std::optional<int> strict, plus, plusAnySign, blanks;
    };
    const std::optional<int> no;
    const Case cases[] = {
        {"12", 12, 12, 12, 12},
        {"-12", -12, -12, -12, -12},
        {"+12", no, 12, 12, 12},
        {"+-12", no, no, -12, -12},
        {"++12", no, no, no, no},
        {"-+12", no, no, no, no},
        {"+", no, no, no, no},
        {"-", no, no, no, no},
        {"", no, no, no, no},
        {"  7", no, no, no, 7},
        {"  +-7", no, no, no, -7},
        {"   ", no, no, no, no},
        {"7 ", no, no, no, no},
        {"1.0", no, no, no, no},
        {"0x10", no, no, no, no},
        {"2147483647", 2147483647, 2147483647, 2147483647, 2147483647},
        {"-2147483648", -2147483647 - 1, -2147483647 - 1, -2147483647 - 1, -2147483647 - 1},
        {"2147483648", no, no, no, no},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseInteger<int>(c.text, strict), c.strict) << c.text;
        EXPECT_EQ(ParseInteger<int>(c.text, plus), c.plus) << c.text;
        EXPECT_EQ(ParseInteger<int>(c.text, plusAnySign), c.plusAnySign) << c.text;
        EXPECT_EQ(ParseInteger<int>(c.text, blanks), c.blanks) << c.text;
    }
    EXPECT_EQ(ParseInteger<long long>("9000000000"), 9000000000LL);
}

TEST(StrToInt, RaisesTheConversionErrorWithTheTextAsGiven)
{
    EXPECT_EQ(StrToInt("+5"), 5);
    EXPECT_EQ(StrToInt(" +-5", {true, PlusSign::BeforeAnySign}), -5);
    for (const char* bad : {"+-5", "", "x", "5x", "99999999999"})
        EXPECT_THAT([&] { StrToInt(bad); },
                    ThrowsMessage<ConversionError>(std::string("'") + bad + "' is not a valid integer value"));
    EXPECT_THAT([] { StrToInt(" +-x", {true, PlusSign::BeforeAnySign}); },
                ThrowsMessage<ConversionError>("' +-x' is not a valid integer value"));
}

TEST(CountTokens, TrimsInPlaceAndCountsSpaceSeparatedTokens)
{
    std::string text = "  1   2.5 3  \t";
    EXPECT_EQ(CountTokens(text), 3);
    EXPECT_EQ(text, "1   2.5 3");
    std::string tabbed = "1\t2";
    EXPECT_EQ(CountTokens(tabbed), 1);
    std::string empty = " \t ";
    EXPECT_EQ(CountTokens(empty), 0);
}

TEST(GetToken, ReturnsTheNthTokenOrReportsTooFew)
{
    RecordingPlatform platform;
    EXPECT_EQ(GetToken("  a   b  c ", 1, platform), "a");
    EXPECT_EQ(GetToken("  a   b  c ", 2, platform), "b");
    EXPECT_EQ(GetToken("  a   b  c ", 3, platform), "c");
    EXPECT_EQ(GetToken("a b", 0, platform), "");
    EXPECT_TRUE(platform.errors.empty());
    EXPECT_EQ(GetToken("a b", 3, platform), "");
    EXPECT_THAT(platform.errors, ElementsAre("Too few tokens in input parameter line"));
}

TEST(ParseReal, AcceptsNumbersAsUsersWriteThem)
{
    struct Case {
        std::string_view text;
        NumberFormat format;
        double expected;
    };
    const Case cases[] = {
        {"3.25", kPoint, 3.25},
        {"3,25", kComma, 3.25},
        {"-0.5", kPoint, -0.5},
        {"+1", kPoint, 1.0},
        {"1e3", kPoint, 1000.0},
        {"436.", kPoint, 436.0},
        {"436,", kComma, 436.0},
        {".5", kPoint, 0.5},
        {"-4.03747297842081E-002", kPoint, -0.0403747297842081},
        {"8.5638418e+003", kPoint, 8563.8418},
        {"1,5E2", kComma, 150.0},
        {" 2 ", kPoint, 2.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(ParseReal(c.text, c.format), c.expected);
    }
}

TEST(ParseReal, RefusesWhatIsNotANumber)
{
    struct Case {
        std::string_view text;
        NumberFormat format;
    };
    const Case cases[] = {
        {"nan", kPoint},   {"inf", kPoint},  {"-inf", kPoint}, {"NaN", kPoint}, {"infinity", kPoint},
        {"1.5", kComma},   {"1,5", kPoint},  {"", kPoint},     {"abc", kPoint}, {"1e", kPoint},
        {"1e400", kPoint}, {"0x10", kPoint}, {"+-1", kPoint},  {"1 2", kPoint}, {"-", kPoint},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_THAT([&] { ParseReal(c.text, c.format); },
                    ThrowsMessage<ConversionError>("'" + std::string(c.text) + "' is not a valid floating point value"));
    }
}

TEST(FormatFixed, RoundsToPrecisionAndDecimals)
{
    struct Case {
        double value;
        int precision;
        int digits;
        NumberFormat format;
        std::string_view expected;
    };
    const Case cases[] = {
        {123.456789, 7, 5, kPoint, "123.45680"},
        {0.000123456, 7, 5, kPoint, "0.00012"},
        {12.5, 7, 5, kPoint, "12.50000"},
        {-0.25, 7, 5, kPoint, "-0.25000"},
        {12.5, 7, 5, kComma, "12,50000"},
        {0.0254, 8, 6, kPoint, "0.025400"},
        {0.0, 7, 5, kPoint, "0.00000"},
        {-0.000001, 7, 5, kPoint, "0.00000"},
        {1234567.89, 7, 5, kPoint, "1234568.00000"},
        {9999999.4, 7, 5, kPoint, "9999999.00000"},
        {-999999.96, 7, 5, kPoint, "-1000000.00000"},
        {99.9999996, 7, 5, kPoint, "100.00000"},
        {1.0, 6, 5, kPoint, "1.00000"},
        {123456.789, 6, 5, kPoint, "123457.00000"},
        {0.125, 7, 2, kPoint, "0.12"},
        {2.675, 7, 2, kPoint, "2.67"},  // the double lies below 2.675
        {7.0, 7, 0, kPoint, "7"},
        {3.14159, 3, 10, kPoint, "3.1400000000"},
        {0.000123456, 3, 10, kPoint, "0.0001230000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(FormatFixed(c.value, c.precision, c.digits, c.format), c.expected);
    }
}

TEST(FormatFixed, LargeValuesSwitchToScientificFormThatReadsBack)
{
    EXPECT_EQ(FormatFixed(12345678.0, 7, 5, kPoint), "1.234568E+07");
    EXPECT_EQ(FormatFixed(-9999999.6, 7, 5, kComma), "-1,000000E+07");
    EXPECT_DOUBLE_EQ(ParseReal(FormatFixed(12345678.0, 7, 5, kComma), kComma), 12345680.0);
}

TEST(FormatFixed, AgreesWithExactDecimalRounding)
{
    // The fast path must give what exact rounding of the binary value gives
    // (printf rounds the exact binary value).
    std::uint64_t state = 12345;
    auto next = [&] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) / 9007199254740992.0;
    };
    for (int k = 0; k < 20000; ++k) {
        const double magnitude = std::pow(10.0, std::floor(next() * 12) - 5);
        const double value = (next() - 0.5) * magnitude;
        const double a = std::fabs(value);
        int e = -1;
        while (e < 6 && a >= std::pow(10.0, e + 1))
            ++e;
        const int decimals = std::min(5, 6 - e);
        char printed[128];
        std::snprintf(printed, sizeof printed, "%.*f", decimals, a);
        std::string want = printed;
        if (decimals < 5)
            want += (decimals == 0 ? "." : "") + std::string(static_cast<std::size_t>(5 - decimals), '0');
        if (value < 0 && want.find_first_not_of("0.") != std::string::npos)
            want = "-" + want;
        ASSERT_EQ(FormatFixed(value, 7, 5, kPoint), want) << value;
    }
}

TEST(ParseCoordinateLine, ReadsEachFieldAsParseRealDoes)
{
    // Plain decimals take a shortcut; at its limits (digits beyond 2^53 or
    // beyond 64 bits, signs, a bare decimal mark, exponents) the values must
    // be those of the full reader.
    struct Case {
        const char* line;
        const char* x;
        const char* y;
    };
    const Case cases[] = {
        {"112.79190 562.57930", "112.79190", "562.57930"},
        {"  -0.5\t+7. ", "-0.5", "+7."},
        {".25 -.75", ".25", "-.75"},
        {"9007199254740992 1", "9007199254740992", "1"},
        {"9007199254740993 9007199254740995", "9007199254740993", "9007199254740995"},
        {"900719925474099.7 0.9007199254740993", "900719925474099.7", "0.9007199254740993"},
        {"12345678901234567890 1.2345678901234567890", "12345678901234567890", "1.2345678901234567890"},
        {"1e3 -2.5E-2", "1e3", "-2.5E-2"},
        {"0000000000000000000001.5 -0", "0000000000000000000001.5", "-0"},
    };
    std::vector<std::string> storage;
    for (const Case& c : cases) {
        double got[2] = {};
        ParseCoordinateLine(c.line, 2, kPoint, got, storage);
        double want[2] = {};
        ASSERT_TRUE(TryParseReal(c.x, '.', want[0])) << c.x;
        ASSERT_TRUE(TryParseReal(c.y, '.', want[1])) << c.y;
        EXPECT_EQ(got[0], want[0]) << c.line;
        EXPECT_EQ(got[1], want[1]) << c.line;
        EXPECT_EQ(std::signbit(got[1]), std::signbit(want[1])) << c.line;
    }
}

TEST(ParseCoordinateLine, DigitRunsOfEveryLengthAsParseRealReadsThem)
{
    // The shortcut's runs of digits: every length on either side of the
    // decimal mark (past 2^53 and 19 digits too), at the end of the line or
    // not; the bytes next to the digits ('/', ':', 0xC3) end a run.
    const std::string digits = "98765432109876543210987";
    std::vector<std::string> storage;
    for (std::size_t whole = 0; whole <= 21; ++whole) {
        for (std::size_t fraction = 0; fraction <= 21; ++fraction) {
            if (whole + fraction == 0)
                continue;
            const std::string x = digits.substr(whole % 3, whole) + (fraction > 0 || whole % 2 ? "." : "") +
                                  digits.substr(fraction % 5, fraction);
            const std::string y = "-" + digits.substr(fraction % 7, fraction) + "." + digits.substr(0, whole);
            for (const std::string& line : {x + " " + y, y + "  " + x + " \t"}) {
                double got[2] = {};
                ParseCoordinateLine(line, 2, kPoint, got, storage);
                double want[2] = {};
                ASSERT_TRUE(TryParseReal(line.substr(0, line.find(' ')), '.', want[0])) << line;
                const std::size_t second = line.find_first_not_of(' ', line.find(' '));
                ASSERT_TRUE(TryParseReal(line.substr(second, line.find_first_of(" \t", second) - second), '.', want[1]))
                    << line;
                ASSERT_EQ(got[0], want[0]) << line;
                ASSERT_EQ(got[1], want[1]) << line;
            }
            for (const char* after : {"/", ":", "\xC3\xA9"}) {
                const std::string line = x + after + "5 " + y;
                double got[2] = {};
                EXPECT_THROW(ParseCoordinateLine(line, 2, kPoint, got, storage), ElmkException) << line;
            }
        }
    }
}

TEST(DecimalCharCheck, RefusesTheListSeparator)
{
    EXPECT_NO_THROW(CheckDecimalChar("1.5 2.5", kPoint));
    EXPECT_THAT([] { CheckDecimalChar("1,5 2,5", kPoint); },
                ThrowsMessage<ElmkException>(", character found but decimal option set to .\n"
                                             "Change decimal separation character?"));
    EXPECT_THAT([] { CheckDecimalChar("1;5", kComma); },
                ThrowsMessage<ElmkException>("; character found but decimal option set to ,\n"
                                             "Change decimal separation character?"));
}

TEST(RoundToInt, TiesGoToEvenAndOverflowIsARangeError)
{
    EXPECT_EQ(RoundToInt(2.5), 2);
    EXPECT_EQ(RoundToInt(3.5), 4);
    EXPECT_EQ(RoundToInt(-2.5), -2);
    EXPECT_EQ(RoundToInt(-3.5), -4);
    EXPECT_EQ(RoundToInt(2.4999), 2);
    EXPECT_EQ(RoundToInt(-0.6), -1);
    EXPECT_EQ(RoundToInt(2147483647.4), 2147483647);
    EXPECT_THAT([] { RoundToInt(2147483647.6); }, ThrowsMessage<RangeError>("Range check error"));
    EXPECT_THAT([] { RoundToInt(-3e9); }, ThrowsMessage<RangeError>("Range check error"));
    EXPECT_THAT([] { RoundToInt(std::numeric_limits<double>::quiet_NaN()); },
                ThrowsMessage<RangeError>("Range check error"));
}

}  // namespace
}  // namespace marlix
