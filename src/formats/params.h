#pragma once
// Parameter lines (KEYWORD=value rest), blank-separated tokens, and numbers
// read and written with the user's decimal character.

#include "model/number_format.h"
#include "model/platform.h"

#include <algorithm>
#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace marlix {

class TextReader;

/// Reads one line and splits it into an upper-cased keyword (the text before
/// the first '=', not trimmed), the first token after '=' and the rest (cut to
/// 999 characters, trimmed). A line without '=' shows
/// "Error in input file, "=" not found", empties value and rest and leaves
/// `keyword` as it was.
void ReadKeywordLine(TextReader& file, std::string& keyword, std::string& value, std::string& rest);

/// What may stand before the digits of a whole number besides a '-'. The
/// readers differ here and the differences are kept: each names its own.
enum class PlusSign {
    Refused,        // "-5" and "5" only
    BeforeDigits,   // also "+5"
    BeforeAnySign,  // also "+-5", which is -5
};
struct IntegerSyntax {
    bool leadingBlanks = false;  // blanks (' ') before the sign or digits
    PlusSign plus = PlusSign::Refused;
};

/// `text` as a decimal whole number of type T in `syntax`; nothing when it is
/// not one, has anything after the digits or is out of T's range.
template <std::integral T>
std::optional<T> ParseInteger(std::string_view text, IntegerSyntax syntax = {})
{
    if (syntax.leadingBlanks)
        text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    if (syntax.plus != PlusSign::Refused && !text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (syntax.plus == PlusSign::BeforeDigits && !text.empty() && text.front() == '-')
            return std::nullopt;
    }
    T value{};
    const char* const end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc{} || ptr != end)
        return std::nullopt;
    return value;
}

/// A signed 32-bit whole number in `syntax`; anything else raises
/// ConversionError "'<text>' is not a valid integer value".
int StrToInt(std::string_view text, IntegerSyntax syntax = {false, PlusSign::BeforeDigits});

/// -1 for an empty text, else the text as a signed 32-bit decimal integer
/// (a '+' before the digits allowed);
/// raises ElmkException "Error in file,\n"<text>" not a valid integer".
int ParseIntValue(std::string_view text);

/// Trims `text` in place and returns its number of space-separated tokens
/// (a tab is an ordinary character here).
int CountTokens(std::string& text);

/// The n-th space-separated token (from 1); empty for n <= 0. A missing token
/// shows "Too few tokens in input parameter line" and gives an empty text.
std::string GetToken(std::string_view text, int n, Platform& platform);

/// Converts `text` with fmt.decimal as the decimal mark: an optional sign,
/// digits with an optional decimal mark and an optional exponent ("+1",
/// "1e3" and "436." are numbers; "nan" and "inf" are not). Raises
/// ConversionError "'<text>' is not a valid floating point value".
double ParseReal(std::string_view text, NumberFormat fmt);
/// As ParseReal, without raising: false when `text` is not a number.
bool TryParseReal(std::string_view text, char decimal, double& value);
/// The ConversionError ParseReal raises for `text`.
[[noreturn]] void ThrowNotAReal(std::string_view text);

/// Fixed-point text of `value` rounded to `precision` significant digits and
/// to at most `digits` decimals (whichever keeps fewer), written with exactly
/// `digits` decimals and fmt.decimal as the decimal mark. Values whose integer
/// part needs more than `precision` digits are written in scientific form
/// (d.ddddddE+07).
std::string FormatFixed(double value, int precision, int digits, NumberFormat fmt);
/// Longest text FormatFixedTo writes, apart from the `digits` decimals.
inline constexpr std::size_t kFormatFixedMaxLength = 48;
/// Writes FormatFixed's text at `out` and returns its end (no terminator).
char* FormatFixedTo(char* out, double value, int precision, int digits, char decimal);
/// Longest text FormatShortestTo writes ("-2.2250738585072014e-308").
inline constexpr std::size_t kFormatShortestMaxLength = 24;
/// Writes the shortest text that reads back to exactly `value` (fixed or
/// scientific, whichever is shorter: "0.1", "1e-300", "-0", "123456") with
/// `decimal` as the decimal mark, and returns its end. Infinities and NaN
/// are written as FormatFixed writes them.
char* FormatShortestTo(char* out, double value, char decimal);

/// The decimal-character message: "<sep> character found but decimal option
/// set to <dec>\nChange decimal separation character?".
std::string DecimalCharMessage(NumberFormat fmt);
/// Raises ElmkException(DecimalCharMessage) when `text` holds fmt.listSeparator.
void CheckDecimalChar(std::string_view text, NumberFormat fmt);

/// Nearest integer, ties to even (2.5 gives 2, 3.5 gives 4); RangeError
/// outside the signed 32-bit range.
std::int32_t RoundToInt(double value);

}  // namespace marlix
