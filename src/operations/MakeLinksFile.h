#pragma once
// Make links file: the link list rules, the links file format and Create.
// No window involved; the dialog draws, hit-tests and calls these.

#include "model/lmkcnst.h"
#include "model/run_context.h"
#include "operations/landmarkInput.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace marlix {
class TextWriter;
}

namespace marlix::ops {

/// A pair of landmark numbers drawn as a line. Links made by a drag have
/// from < to; links read from a file keep their order.
struct Link {
    std::int32_t from = 0;
    std::int32_t to = 0;

    bool operator==(const Link&) const = default;
};

using TLinkList = std::vector<Link>;

inline constexpr std::string_view DuplicateLinkMessage = "Duplicate link";
inline constexpr std::string_view NoLinksMessage = "No links, nothing to save.";

enum class TLinkAdd {
    Added,      // appended; the message label is cleared
    Duplicate,  // the same pair exists: "Duplicate link"
    NoLink,     // released on no landmark or on the start landmark
};

/// A drag from landmark `start` released over landmark `end` (0: no
/// landmark). The smaller number comes first; an identical pair is refused.
TLinkAdd AddDraggedLink(TLinkList& links, int start, int end);

/// Removes link `hit` (1-based); nothing when it is 0 or past the end.
void DeleteLink(TLinkList& links, int hit);
/// Removes the last link, if any.
void DeleteLastLink(TLinkList& links);
/// "Num. links = %d".
std::string LinkCountText(const TLinkList& links);

/// The links file: the comment line, "1 %d 2 0", one "%d %d" line per link.
/// An empty list raises NoLinksMessage before anything is written: a matrix
/// without rows does not read back.
void WriteLinksFile(TextWriter& f, const TLinkList& links);

/// Reads a links file (any QMX matrix of two integer columns without missing
/// values) whose numbers must all lie in 1..p. Any problem raises its error
/// and nothing is returned, so the caller's links stay as they were.
TLinkList ReadLinksFile(const RunContext& run, const std::string& fileName, int p);

/// Cell (row, col) of a links, sliders or curve-points matrix as a landmark
/// number in 1..p: a non-integer raises the conversion error, a number
/// outside 1..p "<what> point no. %d (%d)\nis out of range (1 - %d).".
int LandmarkCell(std::string_view cell, std::string_view what, int row, int p);

/// Opening the dialog: reads the input file (a file that cannot be opened
/// gives "File not found,bad name? (%s)").
DialogInput OpenMakeLinksFile(const RunContext& run, const RunFiles& files);

/// "Load links": lists the heading and the file name, then ReadLinksFile.
TLinkList LoadLinks(const RunContext& run, const std::string& fileName, int p);

/// Create of the dialog: the listing lines and the links file. An empty list
/// raises NoLinksMessage before anything is listed or written.
void CreateMakeLinksFile(const RunContext& run, const RunFiles& files, const TLinkList& links);

/// The choices of the dialog as options.
struct MakeLinksOptions {
    std::string load;         // a links file to start from; empty: none
    TLinkList links;          // added in order as drags would add them

    bool operator==(const MakeLinksOptions&) const = default;
};

/// The whole operation without a dialog. A link naming a landmark outside
/// 1..p, or one landmark twice, is refused ("Link no. %d (%d)\nis out of
/// range (1 - %d)."); a duplicate link is skipped with the warning
/// "Duplicate link (a-b)" shown through run.platform.
void RunMakeLinksFile(const RunContext& run, const RunFiles& files, const MakeLinksOptions& options);

}  // namespace marlix::ops
