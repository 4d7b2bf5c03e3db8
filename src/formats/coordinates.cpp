#include "formats/coordinates.h"

#include "formats/params.h"
#include "formats/text_reader.h"
#include "model/containers.h"
#include "model/text_helpers.h"

namespace marlix {

void ParseCoordinateLine(std::string_view line, int dims, NumberFormat fmt, double* out,
                         std::vector<std::string>& storage)
{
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
