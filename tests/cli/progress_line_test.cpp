// The progress line of a long run: nothing for the first half second, then
// one line redrawn in place at most ten times a second, erased at the end.

#include "progress_line.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace marlix::cli {
namespace {

using namespace std::chrono_literals;
using Clock = ProgressLine::Clock;

TEST(ProgressLine, AppearsAfterHalfASecondRedrawsInPlaceAndIsErased)
{
    std::FILE* err = std::tmpfile();
    ASSERT_NE(err, nullptr);
    const Clock::time_point start{};
    ProgressLine line(err, start);
    line.update(0.10, 1000, start + 400ms);  // too early
    EXPECT_FALSE(line.shown());
    line.update(0.25, 5000, start + 500ms);
    line.update(0.30, 6000, start + 550ms);  // too soon after the last one
    line.update(0.5, 10000, start + 1000ms);
    // A second input file counts on from the first one's specimens.
    line.update(-1, 2000, start + 2000ms);
    line.clear();
    EXPECT_FALSE(line.shown());
    std::rewind(err);
    const std::string first = " 25% of the input read, 10000 specimens/s";
    const std::string second = " 50% of the input read, 10000 specimens/s";
    const std::string third = "12000 specimens read, 6000 specimens/s";
    EXPECT_EQ(test::ReadStream(err), "\r" + first + "\r" + second + "\r" + third + std::string(second.size() - third.size(), ' ') +
                                         "\r" + std::string(second.size(), ' ') + "\r");
}

TEST(ProgressLine, ShownOnATerminalOnlyUnlessForcedOrTurnedOff)
{
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(ShowProgress(file, false, false));  // not a terminal
    EXPECT_TRUE(ShowProgress(file, true, false));
    EXPECT_FALSE(ShowProgress(file, false, true));
    std::fclose(file);
}

}  // namespace
}  // namespace marlix::cli
