/*
 * Runs the add-variable command through the command-line runner and checks its status, messages
 * and output bytes. One test covers successful writes, the other covers refusals that must leave
 * no output behind.
 */
#include "support/cli_runner.h"
#include "support/operation_fixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace marlix::test;
using marlix::test::runCli;
using testing::HasSubstr;

TEST(AddVariableCommand, WritesTheTrimmedField)
{
    TempDir dir;
    const std::string input = DataFile("AddVariable", "three.lmk");
    // The blanks around " sex " and "1 " must be gone in both the file and the report, which shows
    // sex=1.
    auto r = runCli({"add-variable", "--name", " sex ", "--value", "1 ", input, dir.file("o.lmk")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadBytes(dir.file("o.lmk")), Expected("AddVariable", "expected_sex_1.lmk"));
    EXPECT_THAT(r.out, HasSubstr("Field: sex=1\n"));

    // With a decimal comma selected, "1,5" has to be accepted as a value.
    r = runCli({"--decimal", ",", "add-variable", "--name", "w", "--value", "1,5",
                DataFile("AddVariable", "comma.lmk"), dir.file("c.lmk")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadBytes(dir.file("c.lmk")), Expected("AddVariable", "expected_comma_w.lmk"));
}

TEST(AddVariableCommand, Errors)
{
    TempDir dir;
    const std::string input = DataFile("AddVariable", "three.lmk");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    // Blank values and equal file names end with status 1 and an exact message. Leaving out an
    // option ends with status 2, and the empty text there means the message is not compared.
    const Case cases[] = {
        {{"add-variable", "--name", "sex", "--value", "  ", input, dir.file("o.lmk")}, 1, "Value field is blank.\n"},
        {{"add-variable", "--name", "", "--value", "1", input, dir.file("o.lmk")}, 1, "Variable field is blank.\n"},
        {{"add-variable", "--name", "sex", "--value", "1", input, input}, 1, "Input and output files are the same.\n"},
        {{"add-variable", "--value", "1", input, dir.file("o.lmk")}, 2, ""},
        {{"add-variable", "--name", "sex", input, dir.file("o.lmk")}, 2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[2]);
        const auto r = runCli(c.args);
        EXPECT_EQ(r.status, c.status);
        if (!c.err.empty()) {
            EXPECT_EQ(r.err, c.err);
        }
    }
    // One check after the loop is enough, since no case removes the shared output name.
    EXPECT_FALSE(fs::exists(dir.file("o.lmk")));
    EXPECT_EQ(ReadBytes(input).substr(0, 5), "LM=3\n");
}

}  // namespace
