/*
 * Checks how listing lines with the markers @H and @W are told from plain text, written to a
 * stream and counted to pump events. The stream tests send one fixed set of lines through a sink
 * and compare the whole text.
 */
#include "shell/listing.h"

#include "model/platform.h"
#include "support/files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string throughFile(marlix::AddProc (*make)(std::FILE*))
{
    std::FILE* f = std::tmpfile();
    const marlix::AddProc sink = make(f);
    for (const char* line : {"@H..... Load input file .....", "plain", "@W small", "@H", "", "@Wx", "two\n    lines"})
        sink(line);
    // After writing, the stream stands at its end; without the rewind the read would find nothing.
    std::fflush(f);
    std::rewind(f);
    return marlix::test::ReadStream(f);
}

TEST(Listing, ConsoleShowsHeadingsAfterEmptyLineWithoutMarker)
{
    EXPECT_EQ(throughFile(marlix::ConsoleListing),
              "\n..... Load input file .....\nplain\n\n small\n@H\n\n\nx\ntwo\n    lines\n");
}

TEST(Listing, RawKeepsLinesAsGiven)
{
    EXPECT_EQ(throughFile(marlix::RawListing),
              "@H..... Load input file .....\nplain\n@W small\n@H\n\n@Wx\ntwo\n    lines\n");
}

// A marker counts in upper case and with text after it: @Hx is a heading with the text x, the bare
// @H is plain.
TEST(Listing, ClassifiesShortTextsAsPlain)
{
    EXPECT_EQ(marlix::ClassifyListingLine("@H").kind, marlix::ListingKind::Plain);
    EXPECT_EQ(marlix::ClassifyListingLine("@Hx").kind, marlix::ListingKind::Heading);
    EXPECT_EQ(marlix::ClassifyListingLine("@Hx").text, "x");
    EXPECT_EQ(marlix::ClassifyListingLine("@W..").kind, marlix::ListingKind::SmallHeading);
    EXPECT_EQ(marlix::ClassifyListingLine("@h..").kind, marlix::ListingKind::Plain);
}

class CountingPlatform : public marlix::Platform {
public:
    int events = 0;
    void processEvents() override { ++events; }
    void showError(std::string_view) override {}
    bool askYesNo(std::string_view) override { return false; }
};

TEST(Listing, EventPumpRunsEvery200Lines)
{
    CountingPlatform p;
    marlix::ListingRecorder recorder;
    const marlix::AddProc sink = marlix::WithEventPump(recorder.sink(), p);
    for (int i = 0; i < 399; ++i)
        sink("line");
    EXPECT_EQ(p.events, 1);
    sink("line");
    EXPECT_EQ(p.events, 2);
    EXPECT_EQ(recorder.lines.size(), 400u);
}

}  // namespace
