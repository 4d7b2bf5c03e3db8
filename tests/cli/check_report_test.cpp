// check --outliers on the command line: it aligns the most common form,
// and always says what it judged by, or why it judged nothing.

#include "support/cli_runner.h"
#include "support/files.h"
#include "support/lmk_support.h"
#include "support/patterns.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using marlix::test::runCli;

// Supplies a temporary directory and a helper that writes a file there and returns its full path,
// ready to pass to runCli.
class CheckReport : public testing::Test {
protected:
    std::string write(const std::string& name, const std::string& text) const
    {
        marlix::test::WriteBytes(temp.path() / name, text);
        return (temp.path() / name).string();
    }
    marlix::test::TempDir temp;
};

TEST_F(CheckReport, AnOddFirstSpecimenIsLeftOutAndTheOthersAreJudged)
{
    // The odd specimen has 3 landmarks and comes first, so the check cannot simply take its form
    // from the first specimen. It fills 5 lines: the count, three points and the ID.
    const std::string in =
        write("odd.lmk", "LM=3\n1 1\n2 1\n1 2\nID=odd\n" + marlix::test::NoisyCopiesLmk(true));
    const auto r = runCli({"check", "--outliers", in});
    // Warnings alone leave the status at 0 when --strict is not given.
    EXPECT_EQ(r.status, 0) << r.err;
    // The temporary path changes from run to run; a fixed word in its place lets the expected text
    // be written out.
    const std::string out = marlix::test::ReplaceAll(r.out, in, "FILE");
    EXPECT_THAT(out, testing::StartsWith("FILE:1: warning: 3 landmarks, while 20 of 21 specimens have 12\n"
                                         "  specimen 1 (odd)\n"));
    // The planted faults, one specimen later than in the file without it.
    EXPECT_THAT(out, testing::HasSubstr("FILE:65: warning: landmarks 3 and 8 look swapped\n  specimen 6 (W05)\n"));
    // The second planted fault moves from specimen 12 to 13 in the same way.
    EXPECT_THAT(out, testing::HasSubstr("  specimen 13 (W12)\n"));
    EXPECT_THAT(out, testing::HasSubstr("FILE: note: outliers judged on 20 of 21 specimens"));
    // The 3 warnings are the odd landmark count, the swapped pair and the misplaced landmark.
    EXPECT_THAT(out, testing::EndsWith("files: 1, specimens: 21, errors: 0, warnings: 3\n"));
}

TEST_F(CheckReport, ANoteSaysWhyNothingWasJudged)
{
    // Two specimens can be aligned but fall short of the 8 needed. The other file breaks off after
    // one of its three points, so it offers no specimen to judge.
    const std::string few = write("few.lmk", "LM=3\n0 0\n1 0\n0 1\nLM=3\n0 0\n1 0\n0 2\n");
    const std::string none = write("none.lmk", "LM=3\n0 0\nFOO=1\n");
    const auto r = runCli({"check", "--outliers", few, none});
    // The status comes from the coordinate error in the second file; a check that could not judge
    // outliers does not fail by itself.
    EXPECT_EQ(r.status, 1);
    // The broken specimen still counts in the total: 2 + 1 = 3.
    EXPECT_EQ(r.out, few + ": note: outliers not judged: 2 of 2 specimens can be aligned, 8 are needed\n" + none +
                         ":3: error: Error in reading coordinates: FOO=1\n  specimen 1\n" + none +
                         ":1: note: LM=3 is followed by 1 coordinate line\n  specimen 1\n" + none +
                         ": note: outliers not judged: no specimen was read\n"
                         "files: 2, specimens: 3, errors: 1, warnings: 0\n");
    // Notes count neither as errors nor as warnings.
    EXPECT_EQ(runCli({"check", "--outliers", "--strict", few}).status, 0);
}

}  // namespace
