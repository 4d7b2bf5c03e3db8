#pragma once
// The user's decimal character and the list separator that goes with it,
// whether two-dimensional landmark matrices declare DIM=2 in their QMX
// header, and how many digits numbers are written with. Passed explicitly
// to every reader and writer, never kept in a global.

namespace marlix {

struct NumberFormat {
    char decimal = '.';
    char listSeparator = ',';
    /// Some readers of QMX landmark matrices refuse a header without DIM=;
    /// off, 2-D headers stay as they always were (3-D ones always have it).
    bool dimHeader = false;
    /// Coordinates and scales written as the shortest text that reads back
    /// to the same double, instead of the fixed number of decimals.
    bool fullPrecision = false;

    /// The pair the program uses: ',' with '.', and ';' with ','.
    static constexpr NumberFormat fromDecimal(char decimalChar)
    {
        return decimalChar == ',' ? NumberFormat{',', ';'} : NumberFormat{'.', ','};
    }

    bool operator==(const NumberFormat&) const = default;
};

}  // namespace marlix
