/*
 * Runs split-lmk on a file of ten specimens and compares the numbered files it writes, the group-N
 * file it saves and its report with stored results. The group sizes come from the command line,
 * from a group-N file or from neither. The first test uses the group-N file saved by its first run
 * as input to the second, so the order of its runs matters. The error cases check the exit status
 * and that no first output file is left behind.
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

using SplitLmkCommand = FileOperationTest;

TEST_F(SplitLmkCommand, SizesAndGroupNFiles)
{
    const std::string input = copyFixture("splitLmkFile", "ten.lmk");
    const auto r = runCli({"split-lmk", "--sizes", "4,6", "--save-group-n", path("g.qmx"), input, path("out.lmk")});
    EXPECT_EQ(r.status, 0) << r.err;
    // The output name is only a base: out.lmk gives out_01.lmk and out_02.lmk, one for each group.
    EXPECT_EQ(ReadBytes(path("out_01.lmk")), ReadBytes(DataDir("splitLmkFile") / "ten_01.lmk"));
    EXPECT_EQ(ReadBytes(path("out_02.lmk")), ReadBytes(DataDir("splitLmkFile") / "ten_02.lmk"));
    // The saved file mentions the output name, which differs with each test folder, so the stored
    // copy has @OUTPUT@ in its place.
    EXPECT_EQ(ReadBytes(path("g.qmx")),
              ReplaceAll(ReadBytes(DataDir("splitLmkFile") / "group_n_saved_4_6.qmx"), "@OUTPUT@", path("out.lmk")));
    EXPECT_THAT(r.out, HasSubstr("Submatrix 2 saved to file: " + path("out_02.lmk") +
                                 "\n2 data sets saved to separate files with\nfile names based on: " +
                                 path("out") + "\n-----------------\n"));

    // Reads back the sizes 4 and 6 saved above; the first group must equal the one made with
    // --sizes.
    const auto loaded = runCli({"--quiet", "split-lmk", "--group-n", path("g.qmx"), input, path("again.lmk")});
    EXPECT_EQ(loaded.status, 0) << loaded.err;
    EXPECT_EQ(ReadBytes(path("again_01.lmk")), ReadBytes(DataDir("splitLmkFile") / "ten_01.lmk"));

    // Without sizes all ten specimens form one group, so there is a _01 file and no _02.
    const auto whole = runCli({"--quiet", "split-lmk", input, path("whole.lmk")});
    EXPECT_EQ(whole.status, 0) << whole.err;
    EXPECT_TRUE(std::filesystem::exists(path("whole_01.lmk")));
    EXPECT_FALSE(std::filesystem::exists(path("whole_02.lmk")));
}

TEST_F(SplitLmkCommand, Errors)
{
    const std::string input = copyFixture("splitLmkFile", "ten.lmk");
    // The sizes 12,-2 add up to the right total of 10, so the sign has to be checked apart from
    // the total. Status 1 is a refused run, 2 a command line that was not accepted.
    const struct {
        std::vector<std::string> args;
        int status;
        const char* err;
    } cases[] = {
        {{"--sizes", "12,-2", input}, 1, "Group size on line 2 is negative (-2).\n"},
        {{"--sizes", "4,4", input}, 1, "Group sizes total = 8.\nShould be = 10.\n"},
        {{"--group-n", copyFixture("splitLmkFile", "group_n_total_9.qmx"), input}, 1,
         "Group N file total = 9.\nShould be = 10.\n"},
        {{copyFixture("splitQmxFile", "five_rows.qmx")}, 1, "Input file type must be .LMK.\n"},
        {{"--sizes", "5", "--group-n", "g.qmx", input}, 2, "excludes"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"--quiet", "split-lmk"};
        // Each case lists its options and the input; the output name has to come last and is added
        // here.
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(path("out.lmk"));
        const auto r = runCli(args);
        EXPECT_EQ(r.status, c.status) << c.err;
        EXPECT_THAT(r.err, HasSubstr(c.err));
        EXPECT_FALSE(std::filesystem::exists(path("out_01.lmk")));
    }
}

}  // namespace
}  // namespace marlix
