/*
 * Runs the make-sliders command through runCli and compares the exit status, both output streams
 * and the exact bytes of the sliders file. Inputs are shared data files or small files written to
 * a TempDir, which also receives the results. Two tests build a list from nothing and from a
 * loaded file; the last goes through a table of refused command lines.
 */
#include "support/cli_runner.h"
#include "command_context.h"
#include "support/files.h"
#include "support/specimens.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace marlix::test {
namespace {

using testing::HasSubstr;

TEST(MakeSlidersCommand, AddsSlidersAsDragsWouldWithWarnings)
{
    TempDir dir;
    const auto r = runCli({"make-sliders", "--sliders", "3:2:1,5:4:3,1:4:5,1:2:3", DataFile("operations", "five_landmarks.lmk"),
                           dir / "s.qmx"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The header gives 2 rows of 3 columns. 3:2:1 is stored with its ends swapped as 1 2 3, and
    // 5:4:3 as 3 4 5. The last two arguments reuse the middle landmarks 4 and 2, so they give
    // warnings and no rows.
    EXPECT_EQ(ReadBytes(dir / "s.qmx"), "\" Sliders file\r\n1 2 3 0\r\n1 2 3\r\n3 4 5\r\n");
    EXPECT_EQ(r.err, "warning: Duplicate semi! (1:4:5)\nwarning: Duplicate semi! (1:2:3)\n");
    EXPECT_THAT(r.out, HasSubstr("\n..... Make sliders file .....\nCreating new file\nFrom file: " +
                                 cli::DialogName(DataFile("operations", "five_landmarks.lmk")) + "\nSlider links:\nFile saved to: " +
                                 (dir / "s.qmx") + "\n-----------------\n"));
}

TEST(MakeSlidersCommand, StartsFromALoadedFile)
{
    TempDir dir;
    WriteBytes(dir / "old.qmx", "\" Sliders file\n1 1 3 0\n5 4 3\n");
    const auto r = runCli({"make-sliders", "--load", dir / "old.qmx", "--sliders", "1:2:3",
                           DataFile("operations", "five_landmarks.lmk"), dir / "s.qmx"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The loaded row 5 4 3 keeps its end order and stays first; the added row raises the count in
    // the header from 1 to 2.
    EXPECT_EQ(ReadBytes(dir / "s.qmx"), "\" Sliders file\r\n1 2 3 0\r\n5 4 3\r\n1 2 3\r\n");
    EXPECT_THAT(r.out, HasSubstr("Links file: " + (dir / "old.qmx") + "\n"));
}

TEST(MakeSlidersCommand, ErrorsWriteNothing)
{
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    TempDir dir;
    const std::string five = DataFile("operations", "five_landmarks.lmk");
    const std::string out = dir / "s.qmx";
    WriteBytes(dir / "one.lmk", "LM=1\n1 2\n");
    // Status 2 marks an argument that cannot be parsed, status 1 a well-formed request that the
    // command refuses.
    const Case cases[] = {
        {{"--sliders", "1:2:6", five, out}, 1, "Slider no. 1 (6)\nis out of range (1 - 5).\n"},
        {{"--sliders", "1:1:2", five, out}, 1, "Slider no. 1 names a landmark twice.\n"},
        {{"--sliders", "1:2", five, out}, 2, "--sliders: '1:2' is not of the form before:semi:after\n"},
        {{five, out}, 1, "No sliders, nothing to save.\n"},
        {{"--load", DataFile("operations", "two_sliders.qmx"), five, out}, 1, "Sliders point no. 1 (10)\nis out of range (1 - 5).\n"},
        {{"--load", DataFile("operations", "three_links.qmx"), five, out}, 1, "Sliders file must have 3 columns.\n"},
        {{"--sliders", "1:2:3", dir / "one.lmk", out}, 1,
         "No landmarks, nothing to do.\nPerhaps need to convert curves or outlines?.\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--quiet", "make-sliders"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = runCli(args);
        EXPECT_EQ(r.status, c.status) << c.err;
        EXPECT_THAT(r.err, HasSubstr(c.err));
        // The cases share one output path, so a file left by one would also fail those after it.
        EXPECT_FALSE(std::filesystem::exists(out)) << c.err;
    }
}

}  // namespace
}  // namespace marlix::test
