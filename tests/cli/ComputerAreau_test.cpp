/*
 * Runs the area command on a fixture of squares and compares the written tables byte for byte with
 * stored results. The failing runs must give the right status and message, write no output and
 * leave the input as it was.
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

using AreaCommand = FileOperationTest;

TEST_F(AreaCommand, LandmarksAndScale)
{
    const std::string input = copyFixture("ComputerAreau", "squares.lmk");
    // Without --landmarks the command takes all four, as the LM_1 to LM_4 lines in its report
    // show.
    const auto all = runCli({"area", input, path("a.qmx")});
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(ReadBytes(path("a.qmx")), ReadBytes(DataDir("ComputerAreau") / "squares_areas.qmx"));
    EXPECT_THAT(all.out, HasSubstr("\n..... Compute area .....\n3 specimens\nLM_1\nLM_2\nLM_3\nLM_4\n"));
    EXPECT_THAT(all.out, HasSubstr("Areas & perimeters written to: a.qmx\nin directory: " + dir.string() +
                                   "\n-----------------\n"));

    // Lists the landmarks in reverse and applies the scale; the result must equal the stored
    // scaled table.
    const auto scaled = runCli({"--quiet", "area", "--landmarks", "4,3,2,1", "--use-scale", input, path("b.qmx")});
    EXPECT_EQ(scaled.status, 0) << scaled.err;
    EXPECT_EQ(ReadBytes(path("b.qmx")), ReadBytes(DataDir("ComputerAreau") / "squares_areas_scaled.qmx"));
}

TEST_F(AreaCommand, Errors)
{
    const std::string input = copyFixture("ComputerAreau", "squares.lmk");
    // Two landmarks enclose no area, and number 5 lies beyond the four of this fixture. Both end
    // with status 1, while the unreadable "x" gives status 2 and a message that names the option.
    const struct {
        std::vector<std::string> args;
        int status;
        const char* err;
    } cases[] = {
        {{"--landmarks", "1,2", input, path("o.qmx")}, 1, "Less than 3 landmarks, no area to compute.\n"},
        {{"--landmarks", "1,2,5", input, path("o.qmx")}, 1, "All specimens must have same number of landmarks.\n"},
        {{input, input}, 1, "Input and output files are the same.\n"},
        {{"--landmarks", "1,x,3", input, path("o.qmx")}, 2, "--landmarks"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"--quiet", "area"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = runCli(args);
        EXPECT_EQ(r.status, c.status) << c.err;
        EXPECT_THAT(r.err, HasSubstr(c.err));
        EXPECT_FALSE(std::filesystem::exists(path("o.qmx")));
    }
    // Matters most for the case that names the input as its own output: the file must still equal
    // the fixture.
    EXPECT_EQ(ReadBytes(input), ReadBytes(DataDir("ComputerAreau") / "squares.lmk"));
}

}  // namespace
}  // namespace marlix
