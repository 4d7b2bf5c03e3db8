/*
 * Checks the append command, which joins the files of one directory into a single output and can
 * write group files beside it. Sources are copied into one temporary directory and results go to
 * another, so outputs do not turn up among the candidates unless a case wants that. Expected files
 * hold placeholders for the temporary paths, which are filled in before the bytes are compared.
 */
#include "support/cli_runner.h"
#include "support/operation_fixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace marlix::test;
using marlix::test::runCli;
using testing::HasSubstr;

TEST(AppendCommand, JoinsTheChosenFilesWithGroupFiles)
{
    TempDir in;
    TempDir out;
    in.copyContents("appendFiles", "lmk");
    const std::string joined = out.file("all.lmk");
    auto r = runCli({"--raw-listing", "append", "--only", "a_four.lmk,b_empty.lmk,c_two.lmk", "--group-n",
                     out.file("n.qmx"), "--group-id", out.file("id.qmx"), in.path().string(), joined});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadBytes(joined), Expected("appendFiles", "expected_a_b_c.lmk"));
    // The group file mentions the joined file, whose path differs from run to run, hence the @OUT@
    // replacement.
    EXPECT_EQ(ReadBytes(out.file("n.qmx")), Expected("appendFiles", "expected_group_n_4_0_2.qmx", {{"@OUT@", joined}}));
    EXPECT_EQ(ReadBytes(out.file("id.qmx")),
              Expected("appendFiles", "expected_group_id_4_0_2.qmx", {{"@OUT@", joined}}));
    // With --raw-listing the heading keeps its @H mark instead of being laid out for reading.
    EXPECT_THAT(r.out, HasSubstr("@H..... Append files .....\nGroup N file: " + out.file("n.qmx") +
                                 "\nGroup ID file: " + out.file("id.qmx") + "\nAppending files\n"));
    // The empty file still counts as a file: 4 + 0 + 2 specimens from 3 files.
    EXPECT_THAT(r.out, HasSubstr("3 files combined\nA total of 6 specimens.\n-----------------\n"));
}

TEST(AppendCommand, SortedQmxFromAFileInTheDirectory)
{
    TempDir in;
    TempDir out;
    in.copyContents("appendFiles", "qmx");
    // The input names a file, and its directory is the one searched. --only gives m2 before m1, so
    // --sort has an order to change.
    auto r = runCli({"append", "--sort", "--only", "m2.qmx,m1.qmx", in.file("m1.qmx"), out.file("o.qmx")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadBytes(out.file("o.qmx")), Expected("appendFiles", "expected_m1_m2.qmx", {{"@DIR@", in.prefix()}}));
}

TEST(AppendCommand, Errors)
{
    TempDir in;
    TempDir out;
    in.copyContents("appendFiles", "qmx");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    // In the third case the output is itself the file named by --only, and it is reported as not
    // in the list. In the last, --group-n takes the directory as its value, which leaves one
    // positional argument and gives a usage error.
    const Case cases[] = {
        {{"append", in.path().string(), out.file("o.csv")}, 1, "Output file type must be .LMK or .QMX.\n"},
        {{"append", "--only", "m1.qmx,m3_four_cols.qmx", in.path().string(), out.file("o.qmx")}, 1,
         "Numbers of columns (4) must be the same.\n"},
        {{"append", "--only", "m1.qmx", in.path().string(), in.file("m1.qmx")}, 1,
         "File not in the list: m1.qmx.\n"},
        {{"append", "--group-n", in.path().string(), out.file("o.qmx")}, 2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1]);
        const auto r = runCli(c.args);
        EXPECT_EQ(r.status, c.status);
        // An empty text means that the case checks the status alone.
        if (!c.err.empty()) {
            EXPECT_EQ(r.err, c.err);
        }
    }
    EXPECT_FALSE(fs::exists(out.file("o.csv")));
    // The refused output m1.qmx was also a source, so it must still equal the stored original.
    EXPECT_EQ(ReadBytes(in.file("m1.qmx")), ReadBytes(DataFile("appendFiles", "qmx/m1.qmx")));
}

}  // namespace
