// check and repair on the command line: the report on standard output,
// the exit status the contract gives.

#include "support/cli_runner.h"
#include "support/files.h"
#include "support/lmk_support.h"
#include "support/patterns.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using marlix::test::ReadBytes;
using marlix::test::runCli;

// Keeps inputs and outputs in a temporary directory of its own. dir is taken from temp, so temp
// has to be declared first.
class CheckRepair : public testing::Test {
protected:
    std::string write(const std::string& name, const std::string& text) const
    {
        marlix::test::WriteBytes(dir / name, text);
        return (dir / name).string();
    }
    marlix::test::TempDir temp;
    fs::path dir = temp.path();
};

TEST_F(CheckRepair, HelpListsBothCommands)
{
    const auto r = runCli({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_THAT(r.out, testing::HasSubstr("check"));
    EXPECT_THAT(r.out, testing::HasSubstr("repair"));
}

TEST_F(CheckRepair, CheckReportsEveryFileAndExitsByErrorsAndStrictWarnings)
{
    const std::string good = write("good.lmk", "LM=3\n0 0\n1 0\n0 1\n");
    const std::string warned = write("warned.lmk", "LM=3\n0 0\n1 0\n0 0\n");
    const std::string bad = write("bad.lmk", "LM=3\n0 0\nFOO=1\n");

    auto r = runCli({"check", good});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "files: 1, specimens: 1, errors: 0, warnings: 0\n");

    r = runCli({"check", good, warned});
    EXPECT_EQ(r.status, 0);
    // The file without findings adds no line of its own and shows up in the totals alone.
    EXPECT_EQ(r.out, warned + ":4: warning: landmarks 1 and 3 are on the same point\n  specimen 1\n"
                              "files: 2, specimens: 2, errors: 0, warnings: 1\n");
    EXPECT_EQ(runCli({"check", "--strict", warned}).status, 1);

    // The bad file comes first to show that an error does not stop the check from going on to the
    // next file.
    r = runCli({"check", bad, good});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, bad + ":3: error: Error in reading coordinates: FOO=1\n  specimen 1\n" + bad +
                         ":1: note: LM=3 is followed by 1 coordinate line\n  specimen 1\n"
                         "files: 2, specimens: 2, errors: 1, warnings: 0\n");
    // Findings are the command's result and go to standard output, even when they make it fail.
    EXPECT_EQ(r.err, "");

    // Without a file name it is a usage error, status 2, as distinct from the 1 given for errors
    // found in a file.
    EXPECT_EQ(runCli({"check"}).status, 2);
}

TEST_F(CheckRepair, RepairListsItsFixesAndWritesNothingOnAnError)
{
    // Three flaws in one file: a name after the count, a missing coordinate and LF line ends. The
    // first and last can be repaired unaided, which gives the 2 fixes listed; nan needs a value
    // from the user and stays an error.
    const std::string in = write("in.lmk", "lm=3\tP-1\n0 0\nnan 1\n0 1\n");
    const std::string out = (dir / "out.lmk").string();

    auto r = runCli({"repair", in, out});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.out, testing::HasSubstr(in + ":3: error: missing coordinate (nan) of landmark 2 of specimen 1"));
    EXPECT_THAT(r.out, testing::EndsWith("specimens: 1, fixes: 2, errors: 1\n"
                                         "--missing VALUE writes VALUE for each missing coordinate\n" +
                                         out + " was not written\n"));
    // Two fixes were possible, but one remaining error holds back the whole output.
    EXPECT_FALSE(fs::exists(out));

    r = runCli({"repair", "--missing", "-9", in, out});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, in + ":1: fixed: the name \"P-1\" after the count made the ID of specimen 1\n" + in +
                         ":3: fixed: missing coordinate (nan) of landmark 2 of specimen 1 written as -9\n" + in +
                         ":1: fixed: line end LF (on 4 lines) written as CR LF\n"
                         "specimens: 1, fixes: 3, errors: 0\n");
    // The lower-case lm is kept because it is not among the listed fixes. The name P-1 moves to an
    // ID line after the points, so 4 lines become 5, and each ends in CR LF.
    EXPECT_EQ(ReadBytes(out), "lm=3\r\n0 0\r\n-9 1\r\n0 1\r\nID=P-1\r\n");

    // A value that is not a number gives status 1, while a missing output name is a usage error
    // with status 2.
    EXPECT_EQ(runCli({"repair", "--missing", "x", in, out}).status, 1);
    EXPECT_EQ(runCli({"repair", in}).status, 2);
    EXPECT_EQ(runCli({"check", (dir / "none.lmk").string()}).status, 1);
}

TEST_F(CheckRepair, RepairChangesOnlyWhatItLists)
{
    // A file whose one flaw is a byte-order mark, in metres.
    const std::string text = "LM=2\r\n0.000558 0.0001234\r\n-0.5 12345.678901\r\nSCALE=0.0010\r\n";
    // The lines already end in CR LF, so the mark is the one thing to fix. Numbers such as 0.0010
    // and 0.000558 would show it if they were parsed and printed anew.
    const std::string in = write("in.lmk", "\xEF\xBB\xBF" + text);
    const std::string out = (dir / "out.lmk").string();
    const auto r = runCli({"repair", in, out});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, in + ":1: fixed: UTF-8 byte-order mark removed\nspecimens: 1, fixes: 1, errors: 0\n");
    // Byte equality shows that the digits pass through as text, trailing zeros included.
    EXPECT_EQ(ReadBytes(out), text);
}

TEST_F(CheckRepair, RepairRefusesAnOutputThatIsItsInputBeforeWritingAnything)
{
    const std::string text = "lm=3 P-1\n0 0\n1 0\n0 1\n";
    const std::string in = write("in.lmk", text);
    // A hard link is a second name for the same file, which comparing the path strings would not
    // reveal.
    fs::create_hard_link(dir / "in.lmk", dir / "hard.lmk");
    // The same name, a path with an extra dot component and the hard link all lead to the input.
    std::vector<std::string> outputs{in, (dir / "." / "in.lmk").string(), (dir / "hard.lmk").string()};
#ifndef _WIN32
    // wine makes no symbolic links.
    fs::create_symlink("in.lmk", dir / "link.lmk");
    outputs.push_back((dir / "link.lmk").string());
#endif
    // Taken after the links are made and before the first run, so that a temporary file left by a
    // refused repair shows up as a difference.
    const std::vector<std::string> before = marlix::test::FileNames(dir);
    for (const std::string& output : outputs) {
        SCOPED_TRACE(output);
        const auto r = runCli({"repair", in, output});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "OUTPUT \"" + output + "\" is the same file as INPUT \"" + in +
                             "\": choose another name for the output.\n");
        EXPECT_EQ(marlix::test::FileNames(dir), before);
        EXPECT_EQ(ReadBytes(in), text);
#ifndef _WIN32
        // Replacing the link with a regular file would leave the input's bytes as they were, so
        // the link itself has to be checked too.
        EXPECT_TRUE(fs::is_symlink(dir / "link.lmk"));
#endif
    }
}

TEST_F(CheckRepair, RepairHelpSaysWhatItWrites)
{
    const auto r = runCli({"repair", "--help"});
    EXPECT_EQ(r.status, 0);
    // The help must not promise a rewritten standard form, since repair changes just what it
    // lists.
    EXPECT_THAT(r.out, testing::Not(testing::HasSubstr("canonical")));
    EXPECT_THAT(r.out, testing::HasSubstr("only"));
    EXPECT_THAT(r.out, testing::HasSubstr("another file"));
}

TEST_F(CheckRepair, OutliersFindExactlyThePlantedSwapAndMisplacedLandmark)
{
    // The two files come from the same helper; its argument decides whether the faults are
    // planted.
    const std::string clean = write("clean.lmk", marlix::test::NoisyCopiesLmk(false));
    const std::string planted = write("planted.lmk", marlix::test::NoisyCopiesLmk(true));

    // A clean file: no warning, and the limits it was judged by.
    const std::string limits = "FILE: note: outliers judged on 20 of 20 specimens, limits at unit centroid size: "
                               "Procrustes distance 0\\.[0-9]{4}, landmark distance 0\\.[0-9]{4} \\(landmark "
                               "[0-9]+\\) to 0\\.[0-9]{4} \\(landmark [0-9]+\\)\n";
    auto r = runCli({"check", "--outliers", clean});
    EXPECT_EQ(r.status, 0) << r.err;
    // The limits are computed from the data, so the pattern fixes their form, four decimals and a
    // landmark number, and not their values. Dots and brackets that belong to the text are
    // escaped.
    EXPECT_THAT(marlix::test::ReplaceAll(r.out, clean, "FILE"),
                marlix::test::MatchesPattern(limits + "files: 1, specimens: 20, errors: 0, warnings: 0\n"));

    // Without --outliers the planted faults are invisible, as before.
    r = runCli({"check", planted});
    // Swapped or displaced landmarks are still well-formed coordinates; they stand out when
    // specimens are compared with each other.
    EXPECT_EQ(r.out, "files: 1, specimens: 20, errors: 0, warnings: 0\n");

    // 14 lines a specimen: specimen 5 begins at line 57, specimen 12 at 155.
    r = runCli({"check", "--outliers", planted});
    EXPECT_EQ(r.status, 0) << r.err;
    // Landmark n is n lines below the count: 57 + 3 = 60 for the swap, reported at the first
    // landmark of the pair, and 155 + 6 = 161 for the misplaced one. The note with the limits
    // follows the warnings.
    EXPECT_THAT(marlix::test::ReplaceAll(r.out, planted, "FILE"),
                marlix::test::MatchesPattern("FILE:60: warning: landmarks 3 and 8 look swapped\n"
                                      "  specimen 5 \\(W05\\)\n"
                                      "FILE:161: warning: landmark 6 is far from its consensus position: "
                                      "0\\.[0-9]{4} away \\(limit 0\\.[0-9]{4}\\)\n"
                                      "  specimen 12 \\(W12\\)\n" +
                                      limits + "files: 1, specimens: 20, errors: 0, warnings: 2\n"));
    // With --strict the same two warnings turn the status into 1.
    EXPECT_EQ(runCli({"check", "--outliers", "--strict", planted}).status, 1);
}

}  // namespace

