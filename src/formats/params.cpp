/*
 * Turns the text of parameter lines and numbers into values, and numbers back into text.
 * ReadKeywordLine splits a line at "=", CountTokens and GetToken split text at blanks, and the
 * parse functions convert the pieces. Reals are read and written in the same way: a quick path
 * handles plain cases with exact powers of ten, and what it declines goes to the standard
 * library's from_chars or to_chars. Bad numbers raise exceptions, while a line without "=" or with
 * too few tokens is reported through the platform and the call returns.
 */
#include "formats/params.h"

#include "formats/text_reader.h"
#include "model/lmkcnst.h"
#include "model/platform.h"
#include "model/text_helpers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace marlix {

namespace {

// Powers of ten up to 1e22 are exact as doubles, so comparing with them or dividing by them brings
// in no error from the table. The index must stay within 0 to 22.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr std::uint64_t kIntPow10[] = {1ULL,
                                       10ULL,
                                       100ULL,
                                       1000ULL,
                                       10000ULL,
                                       100000ULL,
                                       1000000ULL,
                                       10000000ULL,
                                       100000000ULL,
                                       1000000000ULL,
                                       10000000000ULL,
                                       100000000000ULL,
                                       1000000000000ULL,
                                       10000000000000ULL,
                                       100000000000000ULL,
                                       1000000000000000ULL,
                                       10000000000000000ULL,
                                       100000000000000000ULL};


bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// "00".."99": two digits per division halves the divisions of a number.
constexpr auto kDigitPairs = [] {
    // The pair for n starts at 2 * n: 47 is found at 94 and 95.
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
        pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// The lowest `count` decimal digits of `r`, written right to left ending
// before `w`; `r` loses them. Returns the first digit written. Most numbers
// fit 32 bits, where dividing by a constant is cheaper.
template <class Unsigned>
char* writeDigitsBackwards(char* w, Unsigned& r, int count)
{
    // Exactly `count` digits are written, zeros included: 5 with a count of 3 gives "005", which
    // the decimals after the mark rely on. For 1234 with a count of 3, "34" is written, then "2",
    // and 1 stays in `r` for the integer part.
    for (; count >= 2; count -= 2) {
        const auto pair = static_cast<std::size_t>(r % 100) * 2;
        r /= 100;
        w -= 2;
        w[0] = kDigitPairs[pair];
        w[1] = kDigitPairs[pair + 1];
    }
    if (count == 1) {
        *--w = static_cast<char>('0' + r % 10);
        r /= 10;
    }
    return w;
}

char* writeZeros(char* out, int count)
{
    // Four at a time: a byte loop here becomes a library call per number.
    for (; count >= 4; count -= 4, out += 4)
        std::memcpy(out, "0000", 4);
    // Between 0 and 3 zeros are left here, and the two low bits say how many. The count must not
    // be negative.
    if (count & 2) {
        std::memcpy(out, "00", 2);
        out += 2;
    }
    if (count & 1)
        *out++ = '0';
    return out;
}

char* writeScientific(char* out, double value, int precision, char decimal)
{
    char tmp[64];
    // `precision` counts all significant digits, one of which stands before the mark. 1234567890
    // with a precision of 7 gives "1.234568E+09".
    const auto res = std::to_chars(tmp, tmp + sizeof tmp, value, std::chars_format::scientific, precision - 1);
    for (char* p = tmp; p != res.ptr; ++p) {
        char c = *p;
        if (c == '.')
            c = decimal;
        else if (c == 'e')
            c = 'E';
        *out++ = c;
    }
    return out;
}

// Exact decimal rounding of |value| to `decimals` places through to_chars.
// Returns the end of the digits written (with '.' as decimal mark), or nullptr
// when the integer part has more than `precision` digits.
char* writeFixedSlow(char* out, double magnitude, int decimals, int precision)
{
    char tmp[400];
    const auto res = std::to_chars(tmp, tmp + sizeof tmp, magnitude, std::chars_format::fixed, decimals);
    const char* dot = std::find(tmp, res.ptr, '.');
    // Rounding can add a digit: 99.5 with no decimals becomes "100", too long for a precision of
    // 2, and the caller then turns to scientific form.
    if (dot - tmp > precision)
        return nullptr;
    return std::copy(tmp, res.ptr, out);
}

}  // namespace

void ReadKeywordLine(TextReader& file, std::string& keyword, std::string& value, std::string& rest)
{
    // "Id= 12 left wing" gives the keyword "ID", the value "12" and the rest "left wing". The
    // keyword is upper-cased but not trimmed, so a blank before "=" stays part of it.
    const std::string_view line = file.readLine();
    const std::size_t eq = line.find('=');
    // No exception here: value and rest are emptied, the keyword keeps what it held before the
    // call, and the caller goes on.
    if (eq == std::string_view::npos) {
        value.clear();
        rest.clear();
        file.platform().showError("Error in input file, \"=\" not found");
        return;
    }
    // In place: the keyword's storage is reused from line to line.
    keyword.assign(line.substr(0, eq));
    for (char& c : keyword)
        c = ToUpperAscii(c);
    const std::string_view after = TrimBlanks(line.substr(eq + 1));
    const std::size_t space = after.find(' ');
    if (space == std::string_view::npos) {
        value.assign(after);
        rest.clear();
    } else {
        value.assign(after.substr(0, space));
        // The rest is cut to 999 characters before it is trimmed.
        rest.assign(TrimBlanks(after.substr(space + 1, 999)));
    }
}

int StrToInt(std::string_view text, IntegerSyntax syntax)
{
    if (const auto value = ParseInteger<std::int32_t>(text, syntax))
        return *value;
    throw ConversionError("'" + std::string(text) + "' is not a valid integer value");
}

int ParseIntValue(std::string_view text)
{
    // Empty text is not an error but gives -1. Other text that does not convert raises
    // ElmkException, where StrToInt raises ConversionError.
    if (text.empty())
        return -1;
    if (const auto value = ParseInteger<std::int32_t>(text, {false, PlusSign::BeforeDigits}))
        return *value;
    throw ElmkException("Error in file,\n\"" + std::string(text) + "\" not a valid integer");
}

int CountTokens(std::string& text)
{
    // The caller's string itself is trimmed, not a copy.
    text = std::string(TrimBlanks(text));
    if (text.empty())
        return 0;
    int count = text[0] != ' ' ? 1 : 0;
    // A token starts where a non-blank follows a blank, so runs of blanks count once: "a  b c" has
    // 3 tokens.
    for (std::size_t i = 1; i < text.size(); ++i)
        if (text[i] != ' ' && text[i - 1] == ' ')
            ++count;
    return count;
}

std::string GetToken(std::string_view text, int n, Platform& platform)
{
    // Tokens are numbered from 1; a lower number gives an empty string without a message.
    if (n <= 0)
        return {};
    const std::string_view trimmed = TrimBlanks(text);
    std::string s;
    s.reserve(trimmed.size());
    for (std::size_t i = 0; i < trimmed.size(); ++i) {
        // Only the last blank of a run is kept, so that each remaining blank separates two tokens.
        // "10  20 30" becomes "10 20 30", and token 2 then starts at index 3.
        if (trimmed[i] == ' ' && i + 1 < trimmed.size() && trimmed[i + 1] == ' ')
            continue;
        s.push_back(trimmed[i]);
    }
    std::size_t start = 0;
    for (int k = 1; k < n; ++k) {
        const std::size_t space = s.find(' ', start);
        // Reported only when a token before the wanted one is the last. Token 1 of an empty text
        // is therefore just an empty string.
        if (space == std::string::npos) {
            platform.showError("Too few tokens in input parameter line");
            return {};
        }
        start = space + 1;
    }
    const std::size_t space = s.find(' ', start);
    return s.substr(start, space == std::string::npos ? std::string::npos : space - start);
}

namespace {

// Plain decimals ("-123.45678", "436.", ".5") with at most 2^53 as mantissa
// and 22 decimals: one division of two exact doubles is correctly rounded,
// so this gives what from_chars gives, several times faster. False means
// "not handled here", not "not a number".
bool parsePlainDecimal(const char* p, const char* end, char decimal, double& value)
{
    bool negative = false;
    if (p != end && (*p == '-' || *p == '+')) {
        negative = *p == '-';
        ++p;
    }
    // Digits on both sides of the mark form one integer: "-123.45" gives 12345 with 2 decimals,
    // then 12345 / 100 with the sign put back.
    std::uint64_t mantissa = 0;
    int decimals = 0;
    bool seenDecimal = false;
    bool anyDigit = false;
    for (; p != end; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            // Checked before the multiplication, so the mantissa cannot overflow its 64 bits;
            // longer numbers are left to the general parser.
            if (mantissa > (std::uint64_t{1} << 53) / 10)
                return false;
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
            anyDigit = true;
            if (seenDecimal)
                ++decimals;
        } else if (c == decimal && !seenDecimal) {
            seenDecimal = true;
        } else {
            return false;
        }
    }
    // A lone sign or mark has no digit, and 22 is the last index of kPow10.
    if (!anyDigit || decimals > 22)
        return false;
    const double v = static_cast<double>(mantissa) / kPow10[decimals];
    value = negative ? -v : v;
    return true;
}

}  // namespace

bool TryParseReal(std::string_view text, char decimal, double& value)
{
    // Text with a blank at either end skips the quick path. When this function returns false,
    // `value` is left as it was.
    if (!text.empty() && text.front() != ' ' && text.back() != ' ' &&
        parsePlainDecimal(text.data(), text.data() + text.size(), decimal, value))
        return true;
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    if (text.empty())
        return false;
    // from_chars does not take a leading plus, so it is removed. "+-5" would then pass as -5 and
    // is refused here.
    if (text[0] == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text[0] == '-')
            return false;
    }
    // from_chars would take "nan", "inf" and "infinity": require a digit or
    // the decimal mark after the sign.
    const std::size_t lead = (!text.empty() && text[0] == '-') ? 1 : 0;
    if (text.size() <= lead || !(isDigit(text[lead]) || text[lead] == decimal))
        return false;

    double v = 0;
    std::from_chars_result res{};
    if (decimal == '.') {
        res = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
        // The whole text must be used up: "12abc" fails although from_chars reads 12 from it.
        if (res.ec != std::errc{} || res.ptr != text.data() + text.size())
            return false;
    } else {
        // from_chars knows only '.', so the text is copied with the mark replaced; up to 64
        // characters need no allocation. A '.' in the text is refused, or it would pass as a
        // second decimal mark.
        char small[64];
        std::string large;
        char* buf = small;
        if (text.size() > sizeof small) {
            large.resize(text.size());
            buf = large.data();
        }
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '.')
                return false;
            buf[i] = c == decimal ? '.' : c;
        }
        res = std::from_chars(buf, buf + text.size(), v, std::chars_format::general);
        if (res.ec != std::errc{} || res.ptr != buf + text.size())
            return false;
    }
    if (!std::isfinite(v))
        return false;
    value = v;
    return true;
}

void ThrowNotAReal(std::string_view text)
{
    throw ConversionError("'" + std::string(text) + "' is not a valid floating point value");
}

double ParseReal(std::string_view text, NumberFormat fmt)
{
    double v = 0;
    if (!TryParseReal(text, fmt.decimal, v))
        ThrowNotAReal(text);
    return v;
}

char* FormatFixedTo(char* out, double value, int precision, int digits, char decimal)
{
    // `precision` is the number of significant digits, `digits` the number of decimals printed.
    // 1234.5678 with 7 and 5 keeps 3 decimals, since 4 of the 7 digits stand before the mark, and
    // is padded to "1234.56800". The upper limit of 17 also keeps the table lookups below in
    // range. No terminating NUL is written.
    precision = std::clamp(precision, 1, 17);
    digits = std::clamp(digits, 0, 30);
    if (std::isnan(value)) {
        const char text[] = "NAN";
        return std::copy(text, text + 3, out);
    }
    if (std::isinf(value)) {
        const char text[] = "-INF";
        return value < 0 ? std::copy(text, text + 4, out) : std::copy(text + 1, text + 4, out);
    }
    const bool negative = std::signbit(value);
    const double a = std::fabs(value);
    if (a >= kPow10[precision])
        return writeScientific(out, value, precision, decimal);

    // Exponent of the leading digit; only e >= 0 can cut the decimals below
    // `digits` for the precisions in use, and there the powers are exact.
    int e = -1;
    while (e + 1 < precision && a >= kPow10[e + 1])
        ++e;
    // Small values may need decimals beyond `precision`. 0.00123456 with a precision of 3 and 10
    // digits has e = -3, so 5 decimals are kept: "0.0012300000". With fewer digits asked for,
    // `digits` is the limit anyway and the logarithm is spared.
    if (e < 0 && a > 0 && digits > precision - 1)
        e = std::max(-300, static_cast<int>(std::floor(std::log10(a))));
    const int decimals = std::min(digits, precision - 1 - e);

    // More than 17 decimals are left to the slow path.
    const double scaled = decimals <= 17 ? a * kPow10[decimals] : 0.0;
    // Below 4e15 the whole part is an exact integer, so truncation is floor.
    const auto whole = scaled < 4e15 ? static_cast<std::uint64_t>(scaled) : 0;
    const double frac = scaled - static_cast<double>(whole);
    // Fast path unless the product's rounding error could decide a tie.
    // Digits go straight to `out`, right to left, with constant divisors.
    if (decimals <= 17 && scaled < 4e15 && std::fabs(frac - 0.5) > scaled * 1e-15) {
        std::uint64_t r = whole + (frac > 0.5 ? 1 : 0);
        // A leading digit at 10^e (e >= 0, found with exact powers) gives at
        // least e + decimals + 1 digits.
        int digitCount = e >= 0 ? std::max(1, e + decimals) : 1;
        // Rounding up can lengthen the number: 9.996 with 2 decimals gives r = 1000, and the count
        // goes from 2 to 4.
        while (digitCount < 17 && r >= kIntPow10[digitCount])
            ++digitCount;
        // Keeps at least one digit before the mark: 0.05 with 2 decimals has r = 5 but needs three
        // digits.
        const int count = std::max(digitCount, decimals + 1);
        const int intDigits = count - decimals;
        // 99.7 with a precision of 2 and no decimals rounds to 100, one digit too many, and
        // becomes "1.0E+02".
        if (intDigits > precision)
            return writeScientific(out, value, precision, decimal);
        // A negative value that rounds to zero loses its sign: -0.001 with 2 decimals prints
        // "0.00".
        if (negative && r != 0)
            *out++ = '-';
        // The end is fixed first because the digits are written from right to left.
        char* const numberEnd = out + count + (decimals > 0 ? 1 : 0);
        const auto writeNumber = [&](auto digits) {
            char* w = writeDigitsBackwards(numberEnd, digits, decimals);
            if (decimals > 0)
                *--w = decimal;
            writeDigitsBackwards(w, digits, intDigits);
        };
        if (r <= 0xFFFFFFFFu)
            writeNumber(static_cast<std::uint32_t>(r));
        else
            writeNumber(r);
        out = numberEnd;
    } else {
        // Ties and near ties come here, where to_chars rounds the exact binary value: 0.125 with 2
        // decimals gives "0.12".
        char body[kFormatFixedMaxLength + 32];
        char* end = writeFixedSlow(body, a, decimals, precision);
        if (!end)
            return writeScientific(out, value, precision, decimal);
        const bool isZero = std::all_of(body, end, [](char ch) { return ch == '0' || ch == '.'; });
        if (negative && !isZero)
            *out++ = '-';
        for (const char* p = body; p != end; ++p)
            *out++ = *p == '.' ? decimal : *p;
    }
    if (digits > 0) {
        // The mark is still due when no decimals were kept: 123.4 with a precision of 3 and 2
        // digits is "123" so far and becomes "123.00".
        if (decimals == 0)
            *out++ = decimal;
        out = writeZeros(out, digits - decimals);
    }
    return out;
}

char* FormatShortestTo(char* out, double value, char decimal)
{
    // Borrows the NAN and INF spellings; precision and digits play no part there.
    if (!std::isfinite(value))
        return FormatFixedTo(out, value, 1, 0, decimal);
    // Without a precision, to_chars writes the shortest text that reads back as the same double.
    char* const end = std::to_chars(out, out + kFormatShortestMaxLength, value).ptr;
    if (decimal != '.')
        std::replace(out, end, '.', decimal);
    return end;
}

std::string FormatFixed(double value, int precision, int digits, NumberFormat fmt)
{
    char buf[kFormatFixedMaxLength + 32];
    char* end = FormatFixedTo(buf, value, precision, digits, fmt.decimal);
    return std::string(buf, static_cast<std::size_t>(end - buf));
}

std::string DecimalCharMessage(NumberFormat fmt)
{
    std::string message(1, fmt.listSeparator);
    message += " character found";
    message += " but decimal option set to ";
    message += fmt.decimal;
    message += "\nChange decimal separation character?";
    return message;
}

void CheckDecimalChar(std::string_view text, NumberFormat fmt)
{
    // The list separator stands for a wrong decimal mark: if it is a comma, "1,5" raises the
    // exception with the question above as its text.
    if (text.find(fmt.listSeparator) != std::string_view::npos)
        throw ElmkException(DecimalCharMessage(fmt));
}

std::int32_t RoundToInt(double value)
{
    // NaN has to go first, since the range comparisons below are false for it and the cast would
    // be undefined.
    if (std::isnan(value))
        throw RangeError();
    const double f = std::floor(value);
    const double diff = value - f;
    double r = f;
    // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
    if (diff > 0.5 || (diff == 0.5 && std::fmod(f, 2.0) != 0.0))
        r = f + 1;
    // The range is tested after rounding, so 2147483647.4 passes and 2147483647.5 does not.
    // Infinities end here too.
    if (r < static_cast<double>(std::numeric_limits<std::int32_t>::min()) ||
        r > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        throw RangeError();
    return static_cast<std::int32_t>(r);
}

}  // namespace marlix
