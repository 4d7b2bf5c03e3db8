#include "formats/coordinates.h"

#include "formats/params.h"
#include "formats/text_reader.h"
#include "model/containers.h"
#include "model/text_helpers.h"

#include <cstdint>

namespace marlix {

namespace {

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// One pass over a line of plain decimals ("-123.45680 7."): exactly `dims`
// fields, each read as TryParseReal would read it (one division of two exact
// doubles is correctly rounded, so the digits must fit in 2^53). Anything
// else, including the list separator, quotes and exponents, is left to the
// full path, which also finds the right message.
bool parseSimpleLine(std::string_view line, int dims, char decimal, double* out)
{
    const char* p = line.data();
    const char* const end = p + line.size();
    for (int j = 0; j < dims; ++j) {
        while (p != end && IsBlank(*p))
            ++p;
        bool negative = false;
        if (p != end && (*p == '-' || *p == '+')) {
            negative = *p == '-';
            ++p;
        }
        // At most 19 digits cannot overflow 64 bits; the 2^53 test follows.
        std::uint64_t mantissa = 0;
        const char* const digits = p;
        unsigned digit = 0;
        while (p != end && (digit = static_cast<unsigned char>(*p) - unsigned{'0'}) < 10) {
            mantissa = mantissa * 10 + digit;
            ++p;
        }
        std::ptrdiff_t count = p - digits;
        std::ptrdiff_t decimals = 0;
        if (p != end && *p == decimal) {
            const char* const fraction = ++p;
            while (p != end && (digit = static_cast<unsigned char>(*p) - unsigned{'0'}) < 10) {
                mantissa = mantissa * 10 + digit;
                ++p;
            }
            decimals = p - fraction;
            count += decimals;
        }
        if (count == 0 || count > 19 || mantissa > (std::uint64_t{1} << 53))
            return false;
        if (p != end && !IsBlank(*p))
            return false;
        const double v = static_cast<double>(mantissa) / kPow10[decimals];
        out[j] = negative ? -v : v;
    }
    while (p != end && IsBlank(*p))
        ++p;
    return p == end;
}

}  // namespace

void ParseCoordinateLine(std::string_view line, int dims, NumberFormat fmt, double* out,
                         std::vector<std::string>& storage)
{
    if (parseSimpleLine(line, dims, fmt.decimal, out))
        return;
    CheckDecimalChar(line, fmt);
    std::string_view fields[3];
    const std::size_t count = SplitBlankFields(line, fields, storage);
    if (count != static_cast<std::size_t>(dims))
        throw ElmkException("Error in reading coordinates: " + std::string(line));
    for (int j = 0; j < dims; ++j) {
        if (!TryParseReal(fields[j], fmt.decimal, out[j]))
            throw ElmkException("'" + std::string(fields[j]) +
                                "' is not a valid floating point value\nBad decimal character in coordinates?");
    }
}

namespace {

// The file ending before the last line is a fault of the file, not a blank line.
void checkNotAtEnd(TextReader& f, int done, int total)
{
    if (f.eof())
        throw ElmkException("Error in reading coordinates: end of file after " + std::to_string(done) + " of " +
                            std::to_string(total) + " lines");
}

}  // namespace

void Txy::ReadFile(TextReader& f, const NumberFormat& fmt)
{
    std::vector<std::string> storage;
    double v[2];
    for (int k = 0; k < n(); ++k) {
        checkNotAtEnd(f, k, n());
        ParseCoordinateLine(f.readLine(), 2, fmt, v, storage);
        Fxy[static_cast<std::size_t>(k)] = Tcoords{v[0], v[1]};
    }
}

void Txyz::ReadFile(TextReader& f, const NumberFormat& fmt)
{
    std::vector<std::string> storage;
    double v[3];
    for (int k = 0; k < n(); ++k) {
        checkNotAtEnd(f, k, n());
        ParseCoordinateLine(f.readLine(), 3, fmt, v, storage);
        Fxyz[static_cast<std::size_t>(k)] = Tcoords3{v[0], v[1], v[2]};
    }
}

}  // namespace marlix
