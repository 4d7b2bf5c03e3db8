/*
 * Runs delete-landmarks on small data files and checks the saved bytes, the listing and the
 * messages. The --keep list both selects landmarks and sets their new order, for LMK and QMX files
 * alike. Deleting every landmark is treated as a question that only --yes answers with Yes, and
 * the refused runs must leave no output file behind.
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

TEST(DeleteLandmarksCommand, KeepsAndReordersLandmarks)
{
    TempDir dir;
    const auto r = runCli({"delete-landmarks", "--keep", "5,1, 3", DataFile("operations", "five_landmarks.lmk"), dir / "out.lmk"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadBytes(dir / "out.lmk"), ReadBytes(DataFile("operations", "keep_5_1_3.lmk")));
    // Landmarks 2 and 4 are missing from the list 5,1,3, so they are the ones reported as deleted.
    EXPECT_THAT(r.out, HasSubstr("\n..... Delete landmarks .....\nCreating new file\nFrom file: " +
                                 cli::DialogName(DataFile("operations", "five_landmarks.lmk")) +
                                 "\nNew order of landmarks:\n LM_2 <-- deleted\n LM_4 <-- deleted\n"
                                 "File saved to: " + (dir / "out.lmk") + "\n-----------------\n"));
}

TEST(DeleteLandmarksCommand, QmxOutputAndDefaultKeepsAll)
{
    TempDir dir;
    auto r = runCli({"--quiet", "delete-landmarks", "--keep", "5,1,3", DataFile("operations", "five_landmarks.lmk"), dir / "out.qmx"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadBytes(dir / "out.qmx"), ReadBytes(DataFile("operations", "keep_5_1_3.qmx")));

    // Without --keep all landmarks stay. The result is compared with a separate expected file, not
    // with the input's own bytes.
    r = runCli({"--quiet", "delete-landmarks", DataFile("operations", "five_landmarks.lmk"), dir / "all.lmk"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadBytes(dir / "all.lmk"), ReadBytes(DataFile("operations", "five_landmarks_written.lmk")));

    // QMX input is read as landmark data.
    r = runCli({"--quiet", "delete-landmarks", "--keep", "3,1", DataFile("operations", "keep_5_1_3.qmx"), dir / "again.qmx"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The numbers in --keep are positions in the input, not the numbers the landmarks had earlier.
    // The input holds the former landmarks 5, 1, 3, so 3,1 picks former 3 and then former 5, and
    // the column labels start again at 1. Two landmarks of two coordinates give the 4 columns in
    // the header.
    EXPECT_EQ(ReadBytes(dir / "again.qmx"), "1 2L 4L 0\r\n A\r\n B\r\nX1 \r\nY1 X2 Y2 \r\n"
                                            "2.50000 3.00000 4.50000 5.00000 \r\n"
                                            "15.00000 16.00000 19.00000 20.00000 \r\n");
}

TEST(DeleteLandmarksCommand, EmptyKeepListNeedsYes)
{
    TempDir dir;
    auto r = runCli({"--quiet", "delete-landmarks", "--keep", "", DataFile("operations", "five_landmarks.lmk"), dir / "out.lmk"});
    EXPECT_EQ(r.status, 1);
    // --quiet hides neither the question nor its answer. The refusal counts as an error with
    // status 1, unlike an empty list in delete-specimens, which is saved without asking.
    EXPECT_EQ(r.err, "question: All landmarks deleted, OK to save?\nanswer: No (give --yes to answer Yes)\n"
                     "All landmarks deleted, nothing saved (give --yes to save them)\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "out.lmk"));

    r = runCli({"--quiet", "--yes", "delete-landmarks", "--keep", "", DataFile("operations", "five_landmarks.lmk"), dir / "out.lmk"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Both specimens stay in the file with LM=0 and keep their ID, and the first also its scale.
    EXPECT_EQ(ReadBytes(dir / "out.lmk"), "LM=0\r\nID=A \r\nSCALE=0.500000\r\nLM=0\r\nID=B \r\n");
}

TEST(DeleteLandmarksCommand, ErrorsWriteNothing)
{
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    TempDir dir;
    const std::string five = DataFile("operations", "five_landmarks.lmk");
    const std::string out = dir / "out.lmk";
    // The range message gives the place in the list and then the value: the second entry is 9. An
    // empty item between commas is a usage error, although a wholly empty list is allowed. The
    // last row names the input as its output, so the check on out holds there without that path
    // being used.
    const Case cases[] = {
        {{"--keep", "1,9", five, out}, 1, "Kept landmark no. 2 (9)\nis out of range (1 - 5).\n"},
        {{"--keep", "2,2", five, out}, 1, "Landmark 2 is kept twice.\n"},
        {{"--keep", "1,x", five, out}, 2, "--keep: 'x' is not a landmark number\n"},
        {{"--keep", "1,,2", five, out}, 2, "--keep: '' is not a landmark number\n"},
        {{"--keep", "1", DataFile("operations", "unequal_landmarks.lmk"), out}, 1,
         "Number of landmarks (3) not identical for all specimens.\n"},
        {{five, five}, 1, "Input and output files are the same.\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--quiet", "delete-landmarks"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = runCli(args);
        EXPECT_EQ(r.status, c.status) << c.err;
        EXPECT_THAT(r.err, HasSubstr(c.err));
        EXPECT_FALSE(std::filesystem::exists(out)) << c.err;
    }
}

}  // namespace
}  // namespace marlix::test
