/*
 * Puts texts and raw bytes into a Spool, rewinds it once and takes them back. The gets must mirror
 * the puts in order and in kind, and a get past the last record throws.
 */
#include "formats/spool.h"

#include "model/lmkcnst.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace marlix {
namespace {

TEST(Spool, GivesBackTextsAndValuesInTheOrderPut)
{
    Spool spool;
    if (!spool.usable())
        GTEST_SKIP() << "this system gives no temporary file";
    const std::string longText(300000, 'x');
    const double values[3] = {1.5, -0.0, 1e-300};
    spool.put("C:\\pictures\\wing 1.jpg");
    spool.put("");
    spool.put(values, sizeof values);
    spool.put(longText);
    spool.rewind();

    std::string text;
    spool.get(text);
    EXPECT_EQ(text, "C:\\pictures\\wing 1.jpg");
    spool.get(text);
    EXPECT_EQ(text, "");
    double back[3] = {};
    spool.get(back, sizeof back);
    EXPECT_EQ(back[0], 1.5);
    // -0.0 compares equal to 0.0, so only the sign bit shows that the bytes came back unchanged.
    EXPECT_TRUE(std::signbit(back[1]));
    EXPECT_EQ(back[2], 1e-300);
    spool.get(text);
    EXPECT_EQ(text, longText);
    // Reading past the last record is an error, not an empty record.
    EXPECT_THROW(spool.get(text), FileError);
}

}  // namespace
}  // namespace marlix
