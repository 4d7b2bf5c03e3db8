#pragma once
// The numbers a landmark list or an exported text holds, compared to the
// last bit: for the tests of what is written in full precision.

#include "model/lmkcomm.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace marlix::test {

/// Every real number of `list`, in file order: coordinates, curve points,
/// radii outlines' centres and radii, scales.
std::vector<double> allNumbers(const TdataList& list);

/// The landmark coordinates of `list`, specimen after specimen.
std::vector<double> coordinates(const TdataList& list);

/// The numbers of the value lines of an exported text (CR LF line ends): the
/// fields of every line from `firstLine` (0-based) on, split at any of
/// `separators`, read with `decimal`; empty fields and "];" are passed by,
/// and with `skipLabel` the first field of each line. A field that is no
/// number fails the test.
std::vector<double> exportedNumbers(const std::string& text, std::size_t firstLine, std::string_view separators,
                                    char decimal, bool skipLabel);

/// Fails the test unless both hold the same doubles bit for bit (-0 is not 0).
void expectSameDoubles(const std::vector<double>& expected, const std::vector<double>& actual);

}  // namespace marlix::test
