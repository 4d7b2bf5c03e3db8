#pragma once
// Links (2 landmarks) and sliders (3: start, semilandmark, end) are segments
// of landmarks: one list rule, one count text and one file format, whatever
// the number of landmarks in a segment. No window involved.

#include "model/run_context.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace marlix {
class TextWriter;
}

namespace marlix::ops {

/// The landmark numbers of each segment, in file order.
using SegmentRows = std::vector<std::vector<int>>;

/// Removes segment `hit` (1-based); nothing when it is 0 or past the end.
template <class Segment>
void DeleteSegment(std::vector<Segment>& segments, int hit)
{
    if (hit >= 1 && hit <= static_cast<int>(segments.size()))
        segments.erase(segments.begin() + (hit - 1));
}

/// Removes the last segment, if any.
template <class Segment>
void DeleteLastSegment(std::vector<Segment>& segments)
{
    if (!segments.empty())
        segments.pop_back();
}

/// "Num. <noun> = %d".
std::string SegmentCountText(std::string_view noun, std::size_t count);

/// The file of a segment list: `comment` as its first line, "1 n columns 0",
/// one line of `columns` numbers per segment.
void WriteSegmentsFile(TextWriter& f, std::string_view comment, int columns, const SegmentRows& rows);

/// Reads a segments file: any QMX matrix of `columns` integer columns
/// without missing values, every number in 1..p. `kind` names the file in
/// the messages ("Links file must have 2 columns.", "Links point no. ...").
/// Any problem raises its error and nothing is returned.
SegmentRows ReadSegmentsFile(const RunContext& run, const std::string& fileName, int p, int columns,
                             std::string_view kind);

}  // namespace marlix::ops
