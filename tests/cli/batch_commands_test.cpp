/*
 * Runs the commands that turn one input file into one output file, from scrambling and restoring
 * the order to listing images. The fixture writes inputs into a temporary directory and hands out
 * full paths for runCli. One test reloads the results with LoadLmkFile to compare specimens; the
 * others look at the listing, the error stream and the presence of the output.
 */
#include "support/cli_runner.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include "formats/lmk_file.h"
#include "model/lmkcomm.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using marlix::test::runCli;
using testing::HasSubstr;

class BatchCommands : public testing::Test {
protected:
    std::string write(const std::string& name, const std::string& text) const
    {
        marlix::test::WriteBytes(dir / name, text);
        return (dir / name).string();
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }

    marlix::test::TempDir temp;
    // Initialised from temp, so it must stay declared after it: members are constructed in the
    // order of declaration.
    fs::path dir = temp.path();
};

TEST_F(BatchCommands, ScrambleThenRestoreGivesBackSpecimensAndVariables)
{
    // Specimens a and c carry variables while b and d have none, so variables that end up with the
    // wrong specimen show after the restore.
    const std::string text = "LM=2\n1 2\n3 4\nID=a\nVARIABLES=sex=1,age=2\n"
                             "LM=2\n5 6\n7 8\nID=b\n"
                             "LM=2\n9 10\n11 12\nID=c\nVARIABLES=sex=2\n"
                             "LM=2\n13 14\n15 16\nID=d\n";
    // The coordinates are whole numbers, so the same input can be read with either decimal
    // character.
    for (const char* decimal : {".", ","}) {
        SCOPED_TRACE(decimal);
        const std::string input = write("in.lmk", text);
        // A fixed seed repeats the same shuffle in each run, which keeps the check that something
        // moved from depending on chance.
        auto r = runCli({"--quiet", "--decimal", decimal, "scramble", "--seed", "3", input, path("s.lmk")});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "");
        r = runCli({"--quiet", "--decimal", decimal, "restore-order", path("s.lmk"), path("r.lmk")});
        ASSERT_EQ(r.status, 0) << r.err;

        // The files must be read back with the decimal character they were written with.
        const auto format = marlix::NumberFormat::fromDecimal(decimal[0]);
        const auto original = marlix::LoadLmkFile(input, format);
        const auto scrambled = marlix::LoadLmkFile(path("s.lmk"), format);
        const auto restored = marlix::LoadLmkFile(path("r.lmk"), format);
        // The loop below indexes the restored list by the positions of the original, so the counts
        // have to agree first.
        ASSERT_EQ(restored->Count(), original->Count());
        bool moved = false;
        for (int i = 0; i < original->Count(); ++i) {
            // One specimen out of place is enough. Without this check, a scramble that changed
            // nothing would let the restore pass without doing any work.
            moved = moved || (*scrambled)[i].ID() != (*original)[i].ID();
            EXPECT_EQ((*restored)[i].ID(), (*original)[i].ID());
            EXPECT_EQ((*restored)[i].GetXY(1), (*original)[i].GetXY(1));
            EXPECT_EQ((*restored)[i].GetXY(2), (*original)[i].GetXY(2));
        }
        EXPECT_TRUE(moved);
        // The variables come back with a trailing blank, while a specimen without variables gives
        // an empty string.
        EXPECT_EQ((*restored)[0].Variables(), "sex=1,age=2 ");
        EXPECT_EQ((*restored)[1].Variables(), "");
        EXPECT_EQ((*restored)[2].Variables(), "sex=2 ");
    }
}

TEST_F(BatchCommands, ListingGoesToStdoutAndErrorsToStderrWithFullStop)
{
    const std::string input = write("in.lmk", "LM=0\nIMAGE=C:\\img\\a.jpg\n");
    auto r = runCli({"list-images", input, path("images.csv")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_THAT(r.out, HasSubstr("Operation = List images in lmk file\n\n..... List images in lmk file .....\n\n"
                                 "Specimen Image name\n    1    C:\\img\\a.jpg\n-----------------\n"));

    // in.txt does not exist, yet the message is about its type: the extension is refused before
    // the missing file is noticed. The listing stops at the operation name, with no heading.
    r = runCli({"restore-order", path("in.txt"), path("out.lmk")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Input file type must be .LMK.\n");
    EXPECT_THAT(r.out, testing::EndsWith("Operation = Restore original order\n"));

    r = runCli({"--quiet", "delete-outlines", path("missing.lmk"), path("out.lmk")});
    EXPECT_EQ(r.status, 1);
    // This message ends in ')', which sorts before '.', so no full stop is added.
    EXPECT_EQ(r.err, "File not found,bad name? (" + path("missing.lmk") + ")\n");

    write("bad.lmk", "LM=1\n1 x\n");
    r = runCli({"--quiet", "outline-to-landmarks", path("bad.lmk"), path("out.lmk")});
    EXPECT_EQ(r.status, 1);
    // '?' sorts after '.', so the error box adds a full stop; the reader's
    // refusal names its file and line, the box's line break a blank.
    EXPECT_EQ(r.err, path("bad.lmk") + ":2: error: 'x' is not a valid floating point value Bad decimal character in "
                                       "coordinates?.\nrun `marlix-cli check " +
                         path("bad.lmk") +
                         "` for every problem in the file, `marlix-cli repair` to fix what can be fixed\n");
    // The refusal comes while reading, and no output may be left behind.
    EXPECT_FALSE(fs::exists(path("out.lmk")));
}

TEST_F(BatchCommands, EveryBatchCommandRunsItsOperation)
{
    // One specimen with a landmark, a curve, an outline, an image path and a variable gives all
    // six commands something to work on.
    const std::string input = write("in.lmk", "LM=1\n1 2\nCURVES=1\nPOINTS=1\n3 4\nOUTLINES=1\nPOINTS=1\n5 6\n"
                                              "IMAGE=/x/a.jpg\nVARIABLES=v=1\n");
    struct Case {
        const char* command;
        const char* output;
        const char* heading;
    };
    // Each command has its own output name, so a file found afterwards was written by that
    // command. The variable matrix heading has no closing dots, unlike the other five.
    const Case cases[] = {
        {"variable-matrix", "v.csv", "\n..... Build variables matrix\n"},
        {"delete-outlines", "d.lmk", "\n..... Delete all outlines from file .....\n"},
        {"outline-to-landmarks", "o.lmk", "\n..... Convert outline points to landmarks .....\n"},
        {"curves-to-landmarks", "c.lmk", "\n..... Convert curve points to landmarks .....\n"},
        {"list-images", "i.csv", "\n..... List images in lmk file .....\n"},
        {"remove-image-paths", "p.lmk", "\n..... Remove image paths .....\n"},
    };
    for (const auto& c : cases) {
        const auto r = runCli({c.command, input, path(c.output)});
        EXPECT_EQ(r.status, 0) << c.command << r.err;
        EXPECT_THAT(r.out, HasSubstr(c.heading));
        EXPECT_THAT(r.out, testing::EndsWith("-----------------\n"));
        EXPECT_TRUE(fs::exists(path(c.output))) << c.command;
    }
    // The raw listing keeps the @H mark, and the written file is named without its directory
    // although a full path was passed.
    const auto raw = runCli({"--raw-listing", "delete-outlines", input, path("d2.lmk")});
    EXPECT_THAT(raw.out, HasSubstr("\n@H..... Delete all outlines from file .....\nLMK file written to: d2.lmk\n"));
}

}  // namespace
