/*
 * Checks that a busy cursor raised by a guard is lowered again when an exception unwinds its
 * scope, and that the silent platform answers no to a question.
 */
#include "model/platform.h"

#include <gtest/gtest.h>

namespace {

class CursorPlatform : public marlix::Platform {
public:
    // Pushes minus pops, so 0 means balanced.
    int depth = 0;
    void pushBusyCursor() override { ++depth; }
    void popBusyCursor() override { --depth; }
    void showError(std::string_view) override {}
    bool askYesNo(std::string_view) override { return true; }
};

TEST(Platform, BusyCursorGuardRestoresOnException)
{
    CursorPlatform p;
    try {
        marlix::BusyCursorGuard guard(p);
        EXPECT_EQ(p.depth, 1);
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ(p.depth, 0);
}

TEST(Platform, SilentPlatformAnswersNo)
{
    EXPECT_FALSE(marlix::SilentPlatform().askYesNo("?"));
}

}  // namespace
