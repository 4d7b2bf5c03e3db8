#pragma once
// Reading and writing LMK text in memory for the reader and writer tests,
// and the line-end forms the readers accept.

#include "formats/lmk_file.h"
#include "model/number_format.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace marlix::test {

constexpr NumberFormat kPoint = NumberFormat::fromDecimal('.');
constexpr NumberFormat kComma = NumberFormat::fromDecimal(',');

/// The line ends other than LF that readers accept; "" stands for all of
/// them mixed, one after another.
inline const std::vector<std::string> kOtherLineEnds = {"\r\n", "\r", "\r\r\n", ""};

/// `text` (written with LF) with every LF replaced by `end` (see kOtherLineEnds).
std::string WithLineEnds(std::string_view text, const std::string& end);

/// Reads `text` through a small buffer so that lines straddle refills.
/// Fails the test when the reader returns false. The reader's boxes, events
/// and progress go to `platform`.
std::unique_ptr<TdataList> readLmk(const std::string& text, NumberFormat fmt = kPoint,
                                   Platform& platform = SilentPlatform());
inline std::unique_ptr<TdataList> readLmk(const std::string& text, Platform& platform)
{
    return readLmk(text, kPoint, platform);
}

/// What reading `text` gives: "true", "false: <why>", or "<error kind>: <message>".
std::string readOutcome(const std::string& text, NumberFormat fmt = kPoint, Platform& platform = SilentPlatform());
inline std::string readOutcome(const std::string& text, Platform& platform)
{
    return readOutcome(text, kPoint, platform);
}

/// The canonical text of `list`.
std::string writeLmk(TdataList& list, NumberFormat fmt = kPoint);

/// 20 specimens "W01".."W20" of 12 landmarks, copies of one outline
/// (positive coordinates, about 30 units across) moved, turned, scaled and
/// each landmark shifted by up to 1% of the size; 14 lines a specimen (LM=,
/// 12 landmarks, ID=). With `planted`, specimen 5 has landmarks 3 and 8
/// swapped and landmark 6 of specimen 12 is 40% of the size off its place.
std::string NoisyCopiesLmk(bool planted);

}  // namespace marlix::test
