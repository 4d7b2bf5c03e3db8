#pragma once
// Receivers of the listing sink `Listing`. A listing line is one call of the
// sink; "@H" starts a heading, "@W" a smaller heading, and texts shorter than
// three characters are always plain lines.

#include "model/lmkcnst.h"
#include "model/platform.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace marlix {

enum class ListingKind { Plain, Heading, SmallHeading };

struct ListingLine {
    ListingKind kind = ListingKind::Plain;
    std::string_view text;  // without the marker
};

/// Splits a line into its kind and its text.
ListingLine ClassifyListingLine(std::string_view s);

/// Headings after an empty line, without their marker; plain lines as given.
AddProc ConsoleListing(std::FILE* out);

/// Every line exactly as given, marker included.
AddProc RawListing(std::FILE* out);

/// Discards every line.
AddProc NullListing();

/// Keeps every line as given; for tests and for front ends that show the
/// listing later. `sink()` must not outlive the recorder.
class ListingRecorder {
public:
    AddProc sink()
    {
        return [this](std::string_view s) { lines.emplace_back(s); };
    }
    /// The lines joined by '\n', each followed by one.
    std::string text() const;

    std::vector<std::string> lines;
};

/// Passes every line to `target` and lets the pending events of `platform`
/// run after every 200th line, as the listing window does during long runs.
AddProc WithEventPump(AddProc target, Platform& platform);

}  // namespace marlix
