#include "model/platform.h"

#include <gtest/gtest.h>

namespace {

class RecordingPlatform : public marlix::Platform {
public:
    int depth = 0;
    void pushBusyCursor() override { ++depth; }
    void popBusyCursor() override { --depth; }
    void showError(std::string_view) override {}
    bool askYesNo(std::string_view) override { return true; }
};

TEST(Platform, BusyCursorGuardRestoresOnException)
{
    RecordingPlatform p;
    marlix::setPlatform(&p);
    try {
        marlix::BusyCursorGuard guard;
        EXPECT_EQ(p.depth, 1);
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ(p.depth, 0);
    EXPECT_TRUE(marlix::AskYesNo("?"));
    marlix::setPlatform(nullptr);
    EXPECT_FALSE(marlix::AskYesNo("?"));
}

}  // namespace
