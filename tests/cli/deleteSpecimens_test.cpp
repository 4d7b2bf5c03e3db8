/*
 * Runs delete-specimens with its two ways of choosing specimens, a number list in --keep and a
 * file in --keep-file, and compares the written bytes with expected files. Both tests are tables
 * whose rows are turned into one argument list: command, options, input, output. The successful
 * rows share a directory and so need different output names, while the failing rows share one
 * output name that must not exist at the end.
 */
#include "support/cli_runner.h"
#include "support/operation_fixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace marlix::test;
using marlix::test::runCli;
using testing::HasSubstr;

const char* const kArea = "deleteSpecimens";

TEST(DeleteSpecimensCommand, KeepListAndKeepFile)
{
    TempDir dir;
    const std::string five = DataFile(kArea, "five.lmk");
    struct Case {
        std::vector<std::string> options;
        std::string input;
        std::string output;
        std::string expected;
    };
    // The list gives both the choice and the order, and blanks around its numbers are allowed. No
    // option keeps every specimen, while an empty list succeeds with an empty output. The
    // extension of the output picks the format, so 5,1,3 is tried as .lmk and as .qmx.
    const Case cases[] = {
        {{}, five, "all.lmk", Expected(kArea, "expected_all.lmk")},
        {{"--keep", "5,1,3"}, five, "k.lmk", Expected(kArea, "expected_5_1_3.lmk")},
        {{"--keep", "5, 1 ,3"}, five, "k.qmx", Expected(kArea, "expected_5_1_3.qmx")},
        {{"--keep", ""}, five, "none.lmk", ""},
        {{"--keep-file", DataFile(kArea, "keep_1_0_1_2.qmx")}, DataFile(kArea, "four.lmk"),
         "f.lmk", Expected(kArea, "expected_1_3.lmk")},
        // Ticks from --keep without a move are replaced by the file's.
        {{"--keep", "2,4", "--keep-file", DataFile(kArea, "keep_1_0_1_2.qmx")},
         DataFile(kArea, "four.lmk"), "g.lmk", Expected(kArea, "expected_1_3.lmk")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        std::vector<std::string> args{"delete-specimens"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(c.input);
        args.push_back(dir.file(c.output));
        const auto r = runCli(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(ReadBytes(dir.file(c.output)), c.expected);
        EXPECT_THAT(r.out, HasSubstr("File saved to: " + dir.file(c.output) + "\n-----------------\n"));
    }
}

TEST(DeleteSpecimensCommand, Errors)
{
    TempDir dir;
    const std::string five = DataFile(kArea, "five.lmk");
    const std::string keepFile = DataFile(kArea, "keep_1_0_1_2.qmx");
    struct Case {
        std::vector<std::string> options;
        std::string input;
        int status;
        std::string err;
    };
    // Status 2 is for options that are wrong in themselves, status 1 for values that do not fit
    // the input, such as 6 with five specimens. The list 3,1 changes the order and so excludes a
    // keep file, whereas 2,4 in the test above does not.
    const Case cases[] = {
        {{"--keep", "1,6"}, five, 1, "Specimen number 6 is out of range (1 to 5).\n"},
        {{"--keep", "2,2"}, five, 1, "Specimen number 2 is given more than once.\n"},
        {{"--keep-file", keepFile}, five, 1, "Keep/delete file must have a row for every specimen.\n"},
        {{"--keep", "1,x"}, five, 2, "--keep: 'x' is not a specimen number\n"},
        {{"--keep", "3,1", "--keep-file", keepFile}, five, 2, "--keep-file: Cannot load file after list reordered.\n"},
        {{}, dir.file("o.lmk"), 1, "Input and output files are the same.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        std::vector<std::string> args{"delete-specimens"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(c.input);
        args.push_back(dir.file("o.lmk"));
        const auto r = runCli(args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_THAT(r.err, HasSubstr(c.err));
    }
    // One check after the loop covers all rows, since they name the same output and nothing here
    // removes it.
    EXPECT_FALSE(fs::exists(dir.file("o.lmk")));
}

}  // namespace
