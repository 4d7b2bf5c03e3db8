#include "formats/params.h"

#include "formats/text_reader.h"
#include "model/lmkcnst.h"
#include "model/platform.h"
#include "model/text_helpers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace marlix {

namespace {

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

char upperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

char* writeZeros(char* out, int count)
{
    for (int k = 0; k < count; ++k)
        *out++ = '0';
    return out;
}

char* writeScientific(char* out, double value, int precision, char decimal)
{
    char tmp[64];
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
    if (dot - tmp > precision)
        return nullptr;
    return std::copy(tmp, res.ptr, out);
}

}  // namespace

void ReadKeywordLine(TextReader& file, std::string& keyword, std::string& value, std::string& rest)
{
    const std::string_view line = file.readLine();
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
        value.clear();
        rest.clear();
        ShowError("Error in input file, \"=\" not found");
        return;
    }
    keyword.assign(line.substr(0, eq));
    for (char& c : keyword)
        c = upperAscii(c);
    const std::string_view after = TrimBlanks(line.substr(eq + 1));
    const std::size_t space = after.find(' ');
    if (space == std::string_view::npos) {
        value.assign(after);
        rest.clear();
    } else {
        value.assign(after.substr(0, space));
        rest.assign(TrimBlanks(after.substr(space + 1, 999)));
    }
}

int ParseIntValue(std::string_view text)
{
    if (text.empty())
        return -1;
    std::string_view digits = text;
    if (digits.size() > 1 && digits[0] == '+' && digits[1] != '-')
        digits.remove_prefix(1);
    std::int32_t v = 0;
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (ec != std::errc{} || ptr != digits.data() + digits.size())
        throw ElmkException("Error in file,\n\"" + std::string(text) + "\" not a valid integer");
    return v;
}

int CountTokens(std::string& text)
{
    text = std::string(TrimBlanks(text));
    if (text.empty())
        return 0;
    int count = text[0] != ' ' ? 1 : 0;
    for (std::size_t i = 1; i < text.size(); ++i)
        if (text[i] != ' ' && text[i - 1] == ' ')
            ++count;
    return count;
}

std::string GetToken(std::string_view text, int n)
{
    if (n <= 0)
        return {};
    const std::string_view trimmed = TrimBlanks(text);
    std::string s;
    s.reserve(trimmed.size());
    for (std::size_t i = 0; i < trimmed.size(); ++i) {
        if (trimmed[i] == ' ' && i + 1 < trimmed.size() && trimmed[i + 1] == ' ')
            continue;
        s.push_back(trimmed[i]);
    }
    std::size_t start = 0;
    for (int k = 1; k < n; ++k) {
        const std::size_t space = s.find(' ', start);
        if (space == std::string::npos) {
            ShowError("Too few tokens in input parameter line");
            return {};
        }
        start = space + 1;
    }
    const std::size_t space = s.find(' ', start);
    return s.substr(start, space == std::string::npos ? std::string::npos : space - start);
}

bool TryParseReal(std::string_view text, char decimal, double& value)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    if (text.empty())
        return false;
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
        if (res.ec != std::errc{} || res.ptr != text.data() + text.size())
            return false;
    } else {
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
    if (e < 0 && a > 0 && digits > precision - 1)
        e = std::max(-300, static_cast<int>(std::floor(std::log10(a))));
    const int decimals = std::min(digits, precision - 1 - e);

    char body[kFormatFixedMaxLength + 32];
    char* end = nullptr;
    bool isZero = false;
    const double scaled = a * kPow10[decimals];
    const double whole = std::floor(scaled);
    const double frac = scaled - whole;
    // Fast path unless the product's rounding error could decide a tie.
    if (decimals <= 17 && scaled < 4e15 && std::fabs(frac - 0.5) > scaled * 1e-15 + 1e-300) {
        std::uint64_t r = static_cast<std::uint64_t>(whole) + (frac > 0.5 ? 1 : 0);
        const std::uint64_t unit = kIntPow10[decimals];
        const std::uint64_t intPart = r / unit;
        if (intPart >= kIntPow10[precision])
            return writeScientific(out, value, precision, decimal);
        isZero = r == 0;
        end = std::to_chars(body, body + sizeof body, intPart).ptr;
        if (decimals > 0) {
            *end++ = '.';
            std::uint64_t fracPart = r % unit;
            for (int k = decimals - 1; k >= 0; --k) {
                end[k] = static_cast<char>('0' + fracPart % 10);
                fracPart /= 10;
            }
            end += decimals;
        }
    } else {
        end = writeFixedSlow(body, a, decimals, precision);
        if (!end)
            return writeScientific(out, value, precision, decimal);
        isZero = std::all_of(body, end, [](char c) { return c == '0' || c == '.'; });
    }

    if (negative && !isZero)
        *out++ = '-';
    for (const char* p = body; p != end; ++p)
        *out++ = *p == '.' ? decimal : *p;
    if (digits > 0) {
        if (decimals == 0)
            *out++ = decimal;
        out = writeZeros(out, digits - decimals);
    }
    return out;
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
    if (text.find(fmt.listSeparator) != std::string_view::npos)
        throw ElmkException(DecimalCharMessage(fmt));
}

std::int32_t RoundToInt(double value)
{
    if (std::isnan(value))
        throw RangeError();
    const double f = std::floor(value);
    const double diff = value - f;
    double r = f;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(f, 2.0) != 0.0))
        r = f + 1;
    if (r < static_cast<double>(std::numeric_limits<std::int32_t>::min()) ||
        r > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        throw RangeError();
    return static_cast<std::int32_t>(r);
}

}  // namespace marlix
