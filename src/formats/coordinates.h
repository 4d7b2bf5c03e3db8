#pragma once
// Coordinate lines: two or three numbers separated by blanks or control
// characters, checked for the list separator.

#include "model/number_format.h"

#include <string>
#include <string_view>
#include <vector>

namespace marlix {

/// Parses one coordinate line of exactly `dims` (2 or 3) numbers into `out`.
/// Raises the decimal-character message when the line holds the list
/// separator, "Error in reading coordinates: <line>" for another number of
/// fields, and "<conversion message>\nBad decimal character in coordinates?"
/// for a field that is not a number. `storage` is scratch space for lines
/// with quoted fields.
void ParseCoordinateLine(std::string_view line, int dims, NumberFormat fmt, double* out,
                         std::vector<std::string>& storage);

}  // namespace marlix
