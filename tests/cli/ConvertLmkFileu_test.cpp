/*
 * Runs the convert command between landmark, matrix, CSV and M files and compares the results with
 * stored ones. The first test pairs option sets with the file each should produce. The second goes
 * through refusals, from an unsupported output type to options that do not fit together.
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

class ConvertCommand : public FileOperationTest {
protected:
    // Reads from the data directory, so it also supplies the original when a test checks that its
    // input is unchanged.
    std::string expected(const std::string& name) { return ReadBytes(DataDir("ConvertLmkFileu") / name); }
};

TEST_F(ConvertCommand, OptionsReachTheWriters)
{
    const std::string lmk = copyFixture("ConvertLmkFileu", "two.lmk");
    const std::string qmx = copyFixture("ConvertLmkFileu", "two_rows.qmx");
    // The extension of the output name selects the format: the same input with no options gives
    // a.qmx, d.csv and e.m. Without --labels the image labels are expected, with "id" the ID
    // labels. Every case has its own output name, so a file left by an earlier one cannot satisfy
    // a later check.
    const struct {
        std::vector<std::string> args;
        const char* output;
        const char* expected;
    } cases[] = {
        {{lmk}, "a.qmx", "two_image_labels.qmx"},
        {{"--use-scale", "--labels", "id", lmk}, "b.qmx", "two_id_labels_scaled.qmx"},
        {{"--labels", "id", lmk}, "c.csv", "two_id_labels.csv"},
        {{lmk}, "d.csv", "two_image_labels.csv"},
        {{lmk}, "e.m", "two.m"},
        {{qmx}, "f.lmk", "two_rows.lmk"},
        {{"--separate-matrices", "--one-per-line", qmx}, "g.qmx", "two_rows_separate_one_per_line.qmx"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"convert"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // The output goes last, after the options and the input.
        args.push_back(path(c.output));
        const auto r = runCli(args);
        EXPECT_EQ(r.status, 0) << c.expected << r.err;
        EXPECT_EQ(ReadBytes(path(c.output)), expected(c.expected)) << c.expected;
        EXPECT_THAT(r.out, HasSubstr("File saved.\n-----------------\n"));
    }
}

TEST_F(ConvertCommand, Errors)
{
    const std::string lmk = copyFixture("ConvertLmkFileu", "two.lmk");
    // An unsupported extension is refused with status 1, before any "File saved." is reported.
    const auto txt = runCli({"convert", lmk, path("out.txt")});
    EXPECT_EQ(txt.status, 1);
    EXPECT_EQ(txt.err, "Output file type must be .LMK, .QMX, .M or .CSV.\n");
    EXPECT_THAT(txt.out, ::testing::Not(HasSubstr("File saved.")));
    EXPECT_FALSE(std::filesystem::exists(path("out.txt")));

    const auto mixed = runCli({"--quiet", "convert", copyFixture("ConvertLmkFileu", "mixed_counts.lmk"),
                               path("out.qmx")});
    EXPECT_EQ(mixed.status, 1);
    EXPECT_EQ(mixed.err, "All specimens must have\nsame number of landmarks.\n");
    EXPECT_FALSE(std::filesystem::exists(path("out.qmx")));

    const auto same = runCli({"--quiet", "convert", lmk, lmk});
    EXPECT_EQ(same.status, 1);
    EXPECT_EQ(same.err, "Input and output files are the same.\n");
    EXPECT_EQ(ReadBytes(lmk), expected("two.lmk"));

    // The option is valid in itself but the input here is a landmark file, so this counts as wrong
    // usage and gives status 2, unlike the status 1 of the failures above.
    const auto separate = runCli({"--quiet", "convert", "--separate-matrices", lmk, path("out.qmx")});
    EXPECT_EQ(separate.status, 2);
    EXPECT_THAT(separate.err, HasSubstr("--separate-matrices needs QMX input"));

    const auto labels = runCli({"convert", "--labels", "name", lmk, path("out.qmx")});
    EXPECT_EQ(labels.status, 2);
    EXPECT_THAT(labels.err, HasSubstr("--labels"));
    // Used alone the option is refused; the g.qmx case above shows the accepted pair.
    const auto onePerLine = runCli({"convert", "--one-per-line", lmk, path("out.qmx")});
    EXPECT_EQ(onePerLine.status, 2);
    EXPECT_THAT(onePerLine.err, HasSubstr("--one-per-line requires --separate-matrices"));
}

}  // namespace
}  // namespace marlix
