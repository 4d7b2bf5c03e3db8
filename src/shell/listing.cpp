/*
 * Builds the sinks that take listing lines: each factory returns a callable that writes, drops or
 * forwards a line, and only ConsoleListing uses ClassifyListingLine to remove the markers.
 */
#include "shell/listing.h"

#include "model/platform.h"

#include <memory>

namespace marlix {

ListingLine ClassifyListingLine(std::string_view s)
{
    // A bare "@H" stays plain, so a heading has at least one character of text. The text is a view
    // into `s` and lives no longer than it.
    if (s.size() >= 3 && s.substr(0, 2) == "@H")
        return {ListingKind::Heading, s.substr(2)};
    if (s.size() >= 3 && s.substr(0, 2) == "@W")
        return {ListingKind::SmallHeading, s.substr(2)};
    return {ListingKind::Plain, s};
}

namespace {

void putLine(std::FILE* out, std::string_view s)
{
    std::fwrite(s.data(), 1, s.size(), out);
    std::fputc('\n', out);
}

}  // namespace

AddProc ConsoleListing(std::FILE* out)
{
    return [out](std::string_view s) {
        const ListingLine line = ClassifyListingLine(s);
        if (line.kind != ListingKind::Plain)
            std::fputc('\n', out);
        putLine(out, line.text);
    };
}

AddProc RawListing(std::FILE* out)
{
    return [out](std::string_view s) { putLine(out, s); };
}

AddProc NullListing()
{
    return [](std::string_view) {};
}

std::string ListingRecorder::text() const
{
    std::string all;
    for (const auto& line : lines) {
        all += line;
        all += '\n';
    }
    return all;
}

AddProc WithEventPump(AddProc target, Platform& platform)
{
    // Held by shared pointer so that copies of the sink continue one count.
    auto count = std::make_shared<long long>(0);
    return [target = std::move(target), count, &platform](std::string_view s) {
        target(s);
        if (++*count % 200 == 0)
            platform.processEvents();
    };
}

}  // namespace marlix
