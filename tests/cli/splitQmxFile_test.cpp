/*
 * Runs split-qmx on a matrix of five rows and compares the file it writes with stored results, for
 * group sizes given as a list or in a file and for one landmark per line. Unlike split-lmk, it
 * puts all the groups into one output file. The stored results hold placeholders for file names,
 * which the fixture fills in before comparing. Two further tests tell apart errors found during
 * the run, with status 1, and errors in the command line, with status 2.
 */
#include "support/cli_runner.h"
#include "support/operation_fixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace marlix {
namespace {

using ::testing::HasSubstr;
using marlix::test::runCli;
using test::DataDir;
using test::FileOperationTest;
using test::ReadBytes;
using test::ReplaceAll;

class SplitQmxCommand : public FileOperationTest {
protected:
    // Returns a stored result with the names of this run in it. The output name is passed only for
    // the saved group-N file; the split matrices are compared with the input name alone.
    std::string expected(const std::string& name, const std::string& input, const std::string& output = "")
    {
        return ReplaceAll(ReplaceAll(ReadBytes(DataDir("splitQmxFile") / name), "@INPUT@", input), "@OUTPUT@",
                          output);
    }
};

TEST_F(SplitQmxCommand, SizesWithAnEmptyLine)
{
    const std::string input = copyFixture("splitQmxFile", "five_rows.qmx");
    // The empty entry keeps its place in the list: the report below numbers the sizes 1 and 3, but
    // only two matrices are saved. The sizes still add up to the five rows.
    const auto r = runCli({"split-qmx", "--sizes", "3,,2", input, path("split.qmx")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadBytes(path("split.qmx")), expected("five_rows_3_2.qmx", input));
    EXPECT_THAT(r.out, HasSubstr("\n..... Split QMX file .....\nSplit the QMX file into group sizes:\n  1      3\n  3      2\n"
                                 "2 matrices saved to file " +
                                 path("split.qmx") + "\n-----------------\n"));
}

TEST_F(SplitQmxCommand, GroupNFilesAndOneLandmarkPerLine)
{
    const std::string input = copyFixture("splitQmxFile", "five_rows.qmx");
    // Loads the sizes from one file and saves them to another in the same run. The split must
    // equal the stored result used for "3,,2" above, so both ways of giving sizes lead to the same
    // file.
    const auto r = runCli({"--quiet", "split-qmx", "--group-n", copyFixture("splitQmxFile", "group_n_3_2.qmx"),
                           "--save-group-n", path("saved.qmx"), input, path("split.qmx")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ReadBytes(path("split.qmx")), expected("five_rows_3_2.qmx", input));
    EXPECT_EQ(ReadBytes(path("saved.qmx")), expected("group_n_saved_3_2.qmx", input, path("split.qmx")));

    const auto one = runCli({"--quiet", "split-qmx", "--one-per-line", "--dims", "2", input, path("one.qmx")});
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(ReadBytes(path("one.qmx")), expected("five_rows_one_per_line.qmx", input));
}

TEST_F(SplitQmxCommand, ReportedErrors)
{
    const std::string input = copyFixture("splitQmxFile", "five_rows.qmx");
    const std::string lmk = writeFile("data.lmk", "LM=3\n1 2\n3 4\n5 6\n");
    const struct {
        std::vector<std::string> args;
        const char* err;
    } cases[] = {
        {{"--sizes", "3,1", input}, "Group sizes total = 4.\nShould be = 5.\n"},
        {{"--sizes", "6,-1", input}, "Group size on line 2 is negative (-1).\n"},
        {{"--group-n", copyFixture("splitQmxFile", "group_n_total_6.qmx"), input},
         "Group N file total = 6.\nShould be = 5.\n"},
        {{"--one-per-line", "--dims", "3", input}, "Number of columns not a multiple of 3.\n"},
        {{lmk}, "Input file type must be .QMX.\n"},
    };
    for (const auto& c : cases) {
        // The case's options and input go between the command and the output name, which is the
        // last argument.
        std::vector<std::string> args{"--quiet", "split-qmx"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(path("split.qmx"));
        const auto r = runCli(args);
        EXPECT_EQ(r.status, 1) << c.err;
        // Compared whole, unlike in the usage errors below, so nothing else may be printed with
        // the message.
        EXPECT_EQ(r.err, c.err);
        EXPECT_FALSE(std::filesystem::exists(path("split.qmx"))) << c.err;
    }
}

TEST_F(SplitQmxCommand, UsageErrors)
{
    const std::string input = copyFixture("splitQmxFile", "five_rows.qmx");
    // A --dims of 4 is refused as an option value, whereas the 3 above is accepted and fails only
    // against the number of columns. The file g.qmx is never created: the two options exclude each
    // other whatever the file holds.
    const struct {
        std::vector<std::string> args;
        const char* errPart;
    } cases[] = {
        {{"split-qmx", "--dims", "4", input, path("o.qmx")}, "--dims"},
        {{"split-qmx", "--sizes", "5", "--group-n", "g.qmx", input, path("o.qmx")}, "excludes"},
    };
    for (const auto& c : cases) {
        const auto r = runCli(c.args);
        EXPECT_EQ(r.status, 2) << c.errPart;
        EXPECT_THAT(r.err, HasSubstr(c.errPart));
    }
}

}  // namespace
}  // namespace marlix
