/*
 * Checks the info command, which reads an LMK or QMX file and prints totals over its specimens:
 * dimensions, range of landmark counts, and how many have curves, images, IDs or variables. Small
 * inputs are written by the fixture into a temporary directory and cover the summary and the
 * refusals. A generated file of over 17 MiB checks that reading in two parts gives the same totals
 * and line numbers as one reading, and a last test uses a real data file if it is present.
 */
#include "support/cli_runner.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using marlix::test::runCli;

class Info : public testing::Test {
protected:
    std::string write(const std::string& name, const std::string& text) const
    {
        marlix::test::WriteBytes(dir / name, text);
        return (dir / name).string();
    }
    // Has to be declared before dir, because members are initialised in the order of declaration
    // and dir takes its path from here.
    marlix::test::TempDir temp;
    fs::path dir = temp.path();
};

TEST_F(Info, SummarisesAnLmkFile)
{
    // The upper-case extension is still taken as LMK. Variables may be separated by commas or
    // blanks, and their names are matched without regard to case: AGE in the second specimen is
    // the Age of the first, and the first spelling is the one printed.
    const std::string file = write("two.LMK", "LM=2\n1 2\n3 4\nCURVES=1\nPOINTS=1\n1 1\nIMAGE=a.jpg\nID=first\n"
                                              "VARIABLES=sex=1,Age=3\nSCALE=2\n"
                                              "LM3=3\n1 2 3\n4 5 6\n7 8 9\nOUTLINES=1\nPOINTS=1\n1 1\n"
                                              "COMMENT=x\nVARIABLES=AGE=4 len=2\n");
    const auto r = runCli({"info", file});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "specimens: 2\ndimensions: 2 and 3\nlandmarks: 2 to 3\nwith curves: 1\nwith outlines: 1\n"
                     "with images: 1\nwith IDs: 1\nwith comments: 1\nwith variables: 2\n"
                     "variable names: sex, Age, len\nwith scale: 1\n");
}

TEST_F(Info, ReadsQmxLandmarksForOtherExtensions)
{
    // Six columns without DIM= are read as three 2D landmarks. The label C.jpg counts as an image
    // and the other two as IDs, which gives 1 and 2.
    const std::string file = write("rows.qmx", "\" three specimens\n1 3B 6 0\nA 1 2 3 4 5 6\nSpec2 1 2 3 4 5 7\n"
                                               "C.jpg 1 2 3 4 5 8\n");
    const auto r = runCli({"info", file});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.out, testing::StartsWith("specimens: 3\ndimensions: 2\nlandmarks: 3 to 3\n"));
    EXPECT_THAT(r.out, testing::HasSubstr("with images: 1\nwith IDs: 2\n"));
}

TEST_F(Info, RefusedFileGivesReaderMessageAndStatusOne)
{
    struct Case {
        const char* name;
        const char* text;
        const char* err;
    };
    // Each err is what follows the file name, starting with the line number, and {} stands for the
    // name inside the hint. Only the LMK hint mentions repair.
    const Case cases[] = {
        {"bad.lmk", "LM=1\n1 2 3\n", ":2: error: Error in reading coordinates: 1 2 3\n"
                                      "run `marlix-cli check {}` for every problem in the file, `marlix-cli repair` "
                                      "to fix what can be fixed\n"},
        {"lmk.qmx", "LM=3\n", ":1: error: Wrong format, perhaps this is a lmk file?\n"
                              "run `marlix-cli check {}` for every problem in the file\n"},
    };
    for (const auto& c : cases) {
        const std::string file = write(c.name, c.text);
        const auto r = runCli({"info", file});
        EXPECT_EQ(r.status, 1) << c.name;
        std::string err = file + c.err;
        // Replaces the first {} only, so each text must contain exactly one; with none, replace
        // would throw on the position npos.
        err.replace(err.find("{}"), 2, file);
        EXPECT_EQ(r.err, err);
        EXPECT_EQ(r.out, "");
    }
    const auto missing = runCli({"info", (dir / "none.lmk").string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "File not found,bad name? (" + (dir / "none.lmk").string() + ")\n");
    EXPECT_EQ(runCli({"info"}).status, 2);
}

TEST_F(Info, LargeFileReadInTwoPartsSumsUpAsOne)
{
    // Over the size read on two threads: what only the later part holds (3D,
    // curves, a new variable name, a name differing only in case, specimens
    // without an ID) counts as in one reading, and a fault there is reported
    // with the whole file's line number.
    std::string text;
    long long lines = 0;
    int specimens = 0;
    while (text.size() < (std::size_t{17} << 20)) {
        // Tested once for each specimen, so none mixes the two forms. The change at 9 MiB lies
        // just past the middle of the file.
        const bool later = text.size() > (std::size_t{9} << 20);
        text += later ? "LM3=20\n" : "LM=20\n";
        for (int k = 0; k < 20; ++k)
            text += later ? "1.25 2.5 -3\n" : "10.125 -20.5\n";
        text += specimens % 2 == 0 ? "ID=s\n" : "";
        text += later ? "CURVES=1\nPOINTS=1\n1 1\nVARIABLES=SEX=2,len=1\n" : "VARIABLES=sex=1\n";
        // One LM line, 20 coordinate lines and one VARIABLES line make 22. An ID adds one, and the
        // curve block adds three, so a later specimen with an ID has 26 lines.
        lines += 22 + (specimens % 2 == 0) + (later ? 3 : 0);
        ++specimens;
    }
    const std::string file = write("large.lmk", text);
    const auto r = runCli({"--no-progress", "info", file});
    EXPECT_EQ(r.status, 0) << r.err;
    // Takes the expected numbers from the generated text itself, where each keyword searched for
    // occurs once in a specimen that has it.
    const auto count = [&](const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return std::to_string(n);
    };
    EXPECT_EQ(r.out, "specimens: " + std::to_string(specimens) + "\ndimensions: 2 and 3\nlandmarks: 20 to 20\n" +
                         "with curves: " + count("CURVES=") + "\nwith outlines: 0\nwith images: 0\nwith IDs: " +
                         count("ID=") + "\nwith comments: 0\nwith variables: " + std::to_string(specimens) +
                         "\nvariable names: sex, len\nwith scale: 0\n");

    // The text ends with a line end, so the added LM= stands on line lines + 1. --no-progress
    // keeps stderr to the message alone, which is compared in full.
    const auto stopped = runCli({"--no-progress", "info", write("stop.lmk", text + "LM=\n")});
    EXPECT_EQ(stopped.status, 1);
    EXPECT_EQ(stopped.err, "File \"" + (dir / "stop.lmk").string() + "\" was not read:\nthe count on line " +
                               std::to_string(lines + 1) + " (LM=) is empty or -1\n");
}

// Skipped, not failed, where the data file is not installed. Only the first three lines of the
// summary are fixed.
TEST(InfoRealData, ReadsPublishedFile)
{
    const fs::path file = fs::path(MARLIX_REAL_DATA_DIR) / "wing-gm__bee_wings.lmk";
    if (!fs::exists(file))
        GTEST_SKIP() << "no real data";
    const auto r = runCli({"info", file.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.out, testing::StartsWith("specimens: 445\ndimensions: 2\nlandmarks: 9 to 9\n"));
}

}  // namespace
