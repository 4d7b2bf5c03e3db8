/*
 * Runs the unbend command on a small two-specimen file and checks the listing, the start of the
 * output and the refusals. The fixture writes the specimens and the list of curve points into its
 * own directory, and the tests pass those paths to runCli. The name of the output file selects QMX
 * or LMK format.
 */
#include "support/cli_runner.h"
#include "support/operation_fixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace marlix {
namespace {

using ::testing::HasSubstr;
using marlix::test::runCli;
using test::FileOperationTest;
using test::ReadBytes;

class UnbendCommand : public FileOperationTest {
protected:
    // Two specimens along y = x^2, the third landmark off the curve.
    static constexpr const char* kInput =
        "LM=5\r\n-2 4\r\n-1 1\r\n0 0\r\n1 1\r\n2 4\r\nLM=5\r\n-2 4.1\r\n-1 1\r\n0 0.1\r\n1 1\r\n2 3.9\r\n";
    std::string input() { return writeFile("in.lmk", kInput); }
    // Four rows of one column name landmarks 1, 2, 4 and 5, so landmark 3 is not among the points
    // the curve is fitted to.
    std::string curve() { return writeFile("curve.qmx", "1 4 1 0\r\n1\r\n2\r\n4\r\n5\r\n"); }
};

TEST_F(UnbendCommand, WritesQmxOrLmkWithTheChosenMethod)
{
    const std::string in = input();
    const auto q = runCli({"unbend", "--curve-points", curve(), in, path("out.qmx")});
    ASSERT_EQ(q.status, 0) << q.err;
    EXPECT_THAT(q.out, HasSubstr("Quadratic fitting\n    1 (ID=        0) b2="));
    EXPECT_THAT(q.out, HasSubstr("Saving to QMX file format.\nSaving in standardized units\nFile saved.\n"
                                 "-----------------\n"));
    // 2 specimens give 2 rows, and 5 landmarks with 2 coordinates give 10 columns. The row labels
    // 0 and 1 follow the header.
    EXPECT_THAT(ReadBytes(path("out.qmx")), ::testing::StartsWith("\" output from unbending\r\n1 2L 10L 0\r\n0 1 \r\n"));

    // Four curve points are enough for a cubic; the next test shows that three are refused.
    const auto l = runCli({"--quiet", "unbend", "--curve-points", curve(), "--method", "cubic", "--restore-size", in,
                           path("out.lmk")});
    ASSERT_EQ(l.status, 0) << l.err;
    EXPECT_THAT(ReadBytes(path("out.lmk")), ::testing::StartsWith("LM=5\r\n"));
    // Both runs read this file, and neither may change it.
    EXPECT_EQ(ReadBytes(in), kInput);
}

TEST_F(UnbendCommand, RefusalsAndUsageErrors)
{
    const std::string in = input();
    const struct {
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {{"--curve-points", path("none.qmx"), in, path("o.qmx")}, 1,
         "File not found,bad name? (" + path("none.qmx") + ")\n"},
        {{"--curve-points", writeFile("three.qmx", "1 3 1 0\n1\n3\n5\n"), "--method", "cubic", in, path("o.qmx")},
         1, "Too few points (3) for cubic curve.\n"},
        {{"--curve-points", curve(), in, in}, 1, "Input and output files are the same."},
        {{"--curve-points", curve(), "--method", "spline", in, path("o.qmx")}, 2, "--method"},
        {{in, path("o.qmx")}, 2, "--curve-points"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"--quiet", "unbend"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = runCli(args);
        EXPECT_EQ(r.status, c.status) << r.err;
        // A substring is enough here: for the two usage errors the table holds just the option
        // name, not the wording around it.
        EXPECT_THAT(r.err, HasSubstr(c.err));
        EXPECT_FALSE(std::filesystem::exists(path("o.qmx")));
    }
}

}  // namespace
}  // namespace marlix
