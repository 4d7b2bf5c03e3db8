#pragma once
// The user's decimal character and the list separator that goes with it.
// Passed explicitly to every reader and writer, never kept in a global.

namespace marlix {

struct NumberFormat {
    char decimal = '.';
    char listSeparator = ',';

    /// The pair the program uses: ',' with '.', and ';' with ','.
    static constexpr NumberFormat fromDecimal(char decimalChar)
    {
        return decimalChar == ',' ? NumberFormat{',', ';'} : NumberFormat{'.', ','};
    }

    bool operator==(const NumberFormat&) const = default;
};

}  // namespace marlix
