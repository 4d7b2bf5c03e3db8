/*
 * Runs the make-links command and checks the links file it writes, its warnings and its errors.
 * Links come from the command line, from a loaded file or from both, and a duplicate is only a
 * warning. Errors must leave no output file.
 */
#include "support/cli_runner.h"
#include "command_context.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace marlix::test {
namespace {

using testing::HasSubstr;

TEST(MakeLinksCommand, AddsLinksAsDragsWouldWithDuplicateWarnings)
{
    TempDir dir;
    // Each link is stored with its smaller landmark first, in the order given: 2-1 becomes "1 2",
    // 3-2 becomes "2 3" and 1-3 stays. 3-1 is then the same link as 1-3, so it is dropped with a
    // warning that quotes it as typed, and the status stays 0.
    const auto r = runCli({"make-links", "--links", "2-1,3-2,1-3,3-1", DataFile("operations", "five_landmarks.lmk"), dir / "l.qmx"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadBytes(dir / "l.qmx"), "\" links file\r\n1 3 2 0\r\n1 2\r\n2 3\r\n1 3\r\n");
    EXPECT_EQ(r.err, "warning: Duplicate link (3-1)\n");
    EXPECT_THAT(r.out, HasSubstr("Creating new file\nFrom file: " + cli::DialogName(DataFile("operations", "five_landmarks.lmk")) +
                                 "\nLinks:\nFile saved to: " + (dir / "l.qmx") + "\n-----------------\n"));
}

TEST(MakeLinksCommand, StartsFromALoadedFileKeepingItsOrder)
{
    TempDir dir;
    // The loaded file already holds link 1-2, so adding it changes nothing and the output must
    // equal the loaded file byte for byte.
    const auto r = runCli({"make-links", "--load", DataFile("operations", "three_links.qmx"), "--links", "1-2",
                           DataFile("operations", "five_landmarks.lmk"), dir / "l.qmx"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadBytes(dir / "l.qmx"), ReadBytes(DataFile("operations", "three_links.qmx")));
    EXPECT_EQ(r.err, "warning: Duplicate link (1-2)\n");
    EXPECT_THAT(r.out, HasSubstr("\n..... Make links file .....\nLinks file: " + DataFile("operations", "three_links.qmx")));
}

TEST(MakeLinksCommand, ErrorsWriteNothing)
{
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    TempDir dir;
    const std::string five = DataFile("operations", "five_landmarks.lmk");
    const std::string out = dir / "l.qmx";
    // A links file whose only link runs to landmark 6, one more than the five of the specimens.
    WriteBytes(dir / "far.qmx", "1 1 2 0\n1 6\n");
    // Text that is not of the form a-b gives status 2; well-formed links that cannot be used give
    // status 1. Positions in the messages count from 1, so in "1-2,4-4" the faulty link is no. 2.
    const Case cases[] = {
        {{"--links", "1-9", five, out}, 1, "Link no. 1 (9)\nis out of range (1 - 5).\n"},
        {{"--links", "1-2,4-4", five, out}, 1, "Link no. 2 joins landmark 4 to itself.\n"},
        {{"--links", "1_2", five, out}, 2, "--links: '1_2' is not of the form a-b\n"},
        {{"--links", "1-2-3", five, out}, 2, "--links: '1-2-3' is not of the form a-b\n"},
        {{five, out}, 1, "No links, nothing to save.\n"},
        {{"--load", dir / "far.qmx", five, out}, 1, "Links point no. 1 (6)\nis out of range (1 - 5).\n"},
        {{"--load", dir / "none.qmx", five, out}, 1, "File not found,bad name? (" + (dir / "none.qmx") + ")\n"},
        {{"--links", "1-2", dir / "none.lmk", out}, 1, "File not found,bad name? (" + (dir / "none.lmk") + ")\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--quiet", "make-links"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = runCli(args);
        EXPECT_EQ(r.status, c.status) << c.err;
        EXPECT_THAT(r.err, HasSubstr(c.err));
        // The cases share one output name, so checking inside the loop shows which of them wrote
        // it.
        EXPECT_FALSE(std::filesystem::exists(out)) << c.err;
    }
}

}  // namespace
}  // namespace marlix::test
