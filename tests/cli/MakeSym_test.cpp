/*
 * Exercises make-pairs, which writes a file of left and right landmark numbers and, with
 * --reflected, a second file of mirrored specimens. Results are compared byte for byte with
 * literals or stored data files. The refusal tests check that neither output is touched when the
 * pairs or the file names are rejected, which ties the checks on the pairs to the moment the
 * reflected file is opened.
 */
#include "support/cli_runner.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace marlix::test {
namespace {

using testing::HasSubstr;

TEST(MakePairsCommand, WritesPairsAndTheReflectedSpecimens)
{
    TempDir dir;
    const auto r = runCli({"make-pairs", "--pairs", "4:3,1:2", "--reflected", dir / "r.lmk",
                           DataFile("operations", "six_landmarks.lmk"), dir / "p.qmx"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The header gives 2 rows of 2 columns, and the column labels follow on their own line. Pairs
    // keep the order and sides in which they were typed: 4:3 stays first and is not turned into 3
    // 4.
    EXPECT_EQ(ReadBytes(dir / "p.qmx"), "\" output from sym\r\n1 2 2L 0\r\nLeft Right\r\n4 3\r\n1 2\r\n");
    EXPECT_EQ(ReadBytes(dir / "r.lmk"), ReadBytes(DataFile("operations", "six_reflected.lmk")));
    EXPECT_THAT(r.out, HasSubstr("\n..... Make symmetric pairs of landmarks .....\n"
                                 "Save reflected specimens to file: " + (dir / "r.lmk") +
                                 "\nSaving sym pairs file to: " + (dir / "p.qmx") +
                                 "\nFile saved.\n-----------------\n"));
}

TEST(MakePairsCommand, PairsWithoutReflectedFile)
{
    TempDir dir;
    // The blank after the comma in the pair list is accepted.
    const auto r = runCli({"--quiet", "make-pairs", "--pairs", "1:2, 3:4", DataFile("operations", "six_landmarks.lmk"), dir / "p.qmx"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadBytes(dir / "p.qmx"), ReadBytes(DataFile("operations", "two_pairs.qmx")));
    EXPECT_EQ(r.err, "");
}

TEST(MakePairsCommand, ErrorsWriteNothing)
{
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    TempDir dir;
    const std::string six = DataFile("operations", "six_landmarks.lmk");
    const std::string out = dir / "p.qmx";
    // The range comes from the 6 landmarks of the input, and a landmark may belong to one pair at
    // most, so 1:2,2:3 fails on 2. The two file name cases use a valid pair, which leaves the name
    // as the sole reason for the refusal.
    const Case cases[] = {
        {{"--pairs", "1:7", six, out}, 1, "Pair no. 1 (7)\nis out of range (1 - 6).\n"},
        {{"--pairs", "1:2,2:3", six, out}, 1, "Landmark 2 is already paired.\n"},
        {{"--pairs", "5:5", six, out}, 1, "Landmark 5 cannot be paired with itself.\n"},
        {{"--pairs", "1-2", six, out}, 2, "--pairs: '1-2' is not of the form left:right\n"},
        {{six, out}, 1, "No landmark pairs, nothing to save.\n"},
        {{"--pairs", "1:2", "--reflected", out, six, out}, 1, "Reflected file has same name as output file.\n"},
        {{"--pairs", "1:2", "--reflected", dir / "r.txt", six, out}, 1, "File extension must be QMX or LMK.\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--quiet", "make-pairs"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = runCli(args);
        EXPECT_EQ(r.status, c.status) << c.err;
        EXPECT_THAT(r.err, HasSubstr(c.err));
        EXPECT_FALSE(std::filesystem::exists(out)) << c.err;
    }
    // A reflected name equal to the input would overwrite the data being read.
    const std::string copy = dir / "six.lmk";
    // Working on a copy keeps the shared data file intact if the command does write over its
    // input.
    WriteBytes(copy, ReadBytes(six));
    const auto r = runCli({"--quiet", "make-pairs", "--pairs", "1:2", "--reflected", copy, copy, out});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Input and output files are the same.\n");
    EXPECT_EQ(ReadBytes(copy), ReadBytes(six));
}

TEST(MakePairsCommand, RefusedPairsLeaveTheReflectedFileAlone)
{
    TempDir dir;
    const std::string six = DataFile("operations", "six_landmarks.lmk");
    const std::string reflected = dir / "r.lmk";
    const struct {
        std::vector<std::string> pairs;
        std::string err;
    } cases[] = {
        {{}, "No landmark pairs, nothing to save.\n"},
        {{"--pairs", "1:2,2:3"}, "Landmark 2 is already paired.\n"},
        {{"--pairs", "1:7"}, "Pair no. 1 (7)\nis out of range (1 - 6).\n"},
    };
    for (const auto& c : cases) {
        // Both starting states matter: with no file, none may be created, and with one, its old
        // bytes must survive. Three cases in two states make six runs.
        for (const bool existing : {false, true}) {
            SCOPED_TRACE(c.err + (existing ? " (existing reflected file)" : ""));
            // The path is reused, so the file left by the previous case's second pass has to go
            // before the first pass of the next. Removing a missing file is not an error.
            std::filesystem::remove(reflected);
            if (existing)
                WriteBytes(reflected, "old");
            // The pairs come from the case, and the first case adds none, so --reflected is then
            // given without --pairs.
            std::vector<std::string> args{"--quiet", "make-pairs", "--reflected", reflected};
            args.insert(args.end(), c.pairs.begin(), c.pairs.end());
            args.insert(args.end(), {six, dir / "p.qmx"});
            const auto r = runCli(args);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, c.err);
            EXPECT_FALSE(std::filesystem::exists(dir / "p.qmx"));
            if (existing)
                EXPECT_EQ(ReadBytes(reflected), "old");
            else
                EXPECT_FALSE(std::filesystem::exists(reflected));
        }
    }
}

}  // namespace
}  // namespace marlix::test
