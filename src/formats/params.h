#pragma once
// Parameter lines (KEYWORD=value rest), blank-separated tokens, and numbers
// read and written with the user's decimal character.

#include "model/number_format.h"

#include <cstddef>
#include <cstdint>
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

/// -1 for an empty text, else the text as a signed 32-bit decimal integer;
/// raises ElmkException "Error in file,\n"<text>" not a valid integer".
int ParseIntValue(std::string_view text);

/// Trims `text` in place and returns its number of space-separated tokens
/// (a tab is an ordinary character here).
int CountTokens(std::string& text);

/// The n-th space-separated token (from 1); empty for n <= 0. A missing token
/// shows "Too few tokens in input parameter line" and gives an empty text.
std::string GetToken(std::string_view text, int n);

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

/// The decimal-character message: "<sep> character found but decimal option
/// set to <dec>\nChange decimal separation character?".
std::string DecimalCharMessage(NumberFormat fmt);
/// Raises ElmkException(DecimalCharMessage) when `text` holds fmt.listSeparator.
void CheckDecimalChar(std::string_view text, NumberFormat fmt);

/// Nearest integer, ties to even (2.5 gives 2, 3.5 gives 4); RangeError
/// outside the signed 32-bit range.
std::int32_t RoundToInt(double value);

}  // namespace marlix
