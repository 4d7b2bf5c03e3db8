/*
 * Runs the file conversion on small inputs and checks three things: the bytes written, the exact
 * listing lines, and what is left at the output path after a refusal. convert() copies a fixture
 * input, sets the input and output names and runs the whole operation. Tests that expect an
 * exception set the names themselves and run the operation directly, so that the path and the
 * listing can be looked at afterwards. DialogStepsReportWhatWasRead instead calls the open,
 * describe and create steps one by one, handing the loaded list from one to the next.
 */
#include "operations/ConvertLmkFileu.h"

#include "support/operation_fixtures.h"
#include "formats/qmx_reader.h"
#include "formats/text_reader.h"
#include "model/lmkcomm.h"
#include "support/specimens.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace marlix {
namespace {

using namespace ops;
using ::testing::ElementsAre;
using test::DataDir;
using test::FileOperationTest;
using test::ReadBytes;

class ConvertLmkFileTest : public FileOperationTest {
protected:
    // Works on a copy of the input, so the fixture in the data directory stays as it was and can
    // itself serve as expected text.
    void convert(const std::string& input, const std::string& output, const ConvertLmkFileOptions& options)
    {
        // A test may convert twice and index the lines from 0, so lines left from an earlier run
        // would shift every index.
        listing.lines.clear();
        setFiles(copyFixture("ConvertLmkFileu", input), path(output));
        RunConvertLmkFile(state.context(), state.files(), options);
    }
    // Reads from the data directory and not from the working copy, so a conversion that changed
    // its own input shows up as a difference.
    std::string expected(const std::string& name) { return ReadBytes(DataDir("ConvertLmkFileu") / name); }
};

TEST_F(ConvertLmkFileTest, LmkToEveryFormat)
{
    // Three rows write out.qmx in turn, so each must fully replace the bytes of the one before.
    // out.CSV expects CSV text just as out.csv does, so the case of the extension must not matter.
    const struct {
        const char* output;
        ConvertLmkFileOptions options;
        const char* expected;
    } cases[] = {
        {"out.qmx", {}, "two_image_labels.qmx"},
        {"out.qmx", {.useScale = true, .labelsFromID = true}, "two_id_labels_scaled.qmx"},
        // QMX options are unavailable for LMK input: always one matrix.
        {"out.qmx", {.useScale = true, .labelsFromID = true, .separateMatrices = true, .onePerLine = true},
         "two_id_labels_scaled.qmx"},
        {"out.csv", {}, "two_image_labels.csv"},
        {"out.CSV", {.labelsFromID = true}, "two_id_labels.csv"},
        {"out.m", {}, "two.m"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        convert("two.lmk", c.output, c.options);
        EXPECT_EQ(ReadBytes(path(c.output)), expected(c.expected));
        // The input copy must still equal its fixture: a conversion reads it and leaves it alone.
        EXPECT_EQ(ReadBytes(path("two.lmk")), expected("two.lmk"));
        EXPECT_EQ(listing.lines.back(), "File saved.");
    }
}

TEST_F(ConvertLmkFileTest, ListingOfAQmxConversion)
{
    convert("two.lmk", "out.qmx", {.useScale = true});
    // ElementsAre fixes the number and the order of the lines, so an extra line fails as well as a
    // changed one.
    EXPECT_THAT(listing.lines, ElementsAre("@H..... Convert file type .....", "Converting: " + path("two.lmk"),
                                           "To: " + path("out.qmx"), "Scale factor will be applied",
                                           "Convert to .QMX file format.", "File saved."));
    convert("two.lmk", "out.m", {});
    // The indexes follow the order checked above: 0 heading, 1 input, 2 output, 3 scale, 4 format.
    EXPECT_EQ(listing.lines[3], "Scale factor will not be applied");
    EXPECT_EQ(listing.lines[4], "Convert to MATLAB .M file format.");
}

TEST_F(ConvertLmkFileTest, QmxToLmkAndSeparateMatrices)
{
    convert("two_rows.qmx", "out.lmk", {});
    EXPECT_EQ(ReadBytes(path("out.lmk")), expected("two_rows.lmk"));
    EXPECT_EQ(listing.lines[4], "Convert to .lmk file format.");

    // For QMX input the two matrix options do take effect, unlike for LMK input: every specimen
    // gets a matrix of its own.
    convert("two_rows.qmx", "out.qmx", {.separateMatrices = true, .onePerLine = true});
    EXPECT_EQ(ReadBytes(path("out.qmx")), expected("two_rows_separate_one_per_line.qmx"));
    TextReader file(path("out.qmx"));
    // Both reads share one reader, so the second starts where the first matrix ended. Each matrix
    // is one specimen with landmarks as rows and dimensions as columns, hence 3 by 2.
    for (int i = 0; i < 2; ++i) {
        QmxMatrix m;
        ReadQmxMatrix(file, NumberFormat{}, m);
        EXPECT_EQ(m.nRows, 3);
        EXPECT_EQ(m.nCols, 2);
    }
}

TEST_F(ConvertLmkFileTest, QmxOutputReadsBackAsLandmarks)
{
    convert("two.lmk", "out.qmx", {});
    TextReader file(path("out.qmx"));
    TdataList list;
    TSpecimen* last = nullptr;
    // ASSERT and not EXPECT: last starts as null and is dereferenced below, so the test must stop
    // here if the read fails.
    ASSERT_TRUE(ReadQmxLandmarks(file, NumberFormat{}, last, list));
    EXPECT_EQ(list.Count(), 2);
    // Without labelsFromID the labels hold image names, and the reader hands a label back as the
    // specimen's ID.
    EXPECT_EQ(list.Items(0).ID(), "pics/wing_one.jpg");
    EXPECT_EQ(last->getXY3(3, 2), 12);
}

TEST_F(ConvertLmkFileTest, OtherExtensionRefusedBeforeAnythingIsWritten)
{
    setFiles(copyFixture("ConvertLmkFileu", "two.lmk"), path("out.txt"));
    try {
        RunConvertLmkFile(state.context(), state.files(), {});
        FAIL() << "not refused";
    } catch (const ElmkException& e) {
        EXPECT_STREQ(e.what(), "Output file type must be .LMK, .QMX, .M or .CSV");
    }
    EXPECT_FALSE(std::filesystem::exists(path("out.txt")));
    // Not even the heading is listed, so the extension is checked before the heading is printed. A
    // refused read, by contrast, leaves the heading in the listing.
    EXPECT_TRUE(listing.lines.empty());
}

TEST_F(ConvertLmkFileTest, WriterErrorLeavesNoFileAndNoSuccess)
{
    // These three formats need the same landmark count in all specimens, so the refusal comes from
    // the writer, after the input was read. Nothing it began may stay at the output path.
    for (const char* output : {"out.qmx", "out.csv", "out.m"}) {
        SCOPED_TRACE(output);
        listing.lines.clear();
        setFiles(copyFixture("ConvertLmkFileu", "mixed_counts.lmk"), path(output));
        try {
            RunConvertLmkFile(state.context(), state.files(), {});
            // FAIL() would return from the test and skip the remaining formats; ADD_FAILURE()
            // records the failure and lets the loop go on.
            ADD_FAILURE() << "not refused";
        } catch (const ElmkException& e) {
            EXPECT_STREQ(e.what(), "All specimens must have\nsame number of landmarks.");
        }
        EXPECT_FALSE(std::filesystem::exists(path(output)));
        EXPECT_THAT(listing.lines, ::testing::Not(::testing::Contains("File saved.")));
    }
}

TEST_F(ConvertLmkFileTest, RefusalsLeaveAnExistingOutputOfEveryKind)
{
    // The format line that ends the listing when the writer refuses, by output name. It is looked
    // up with at(), so an output name added to a row with readRefusal false needs an entry here.
    const std::map<std::string, std::string> convertLine = {
        {"out.qmx", "Convert to .QMX file format."},
        {"out.csv", "Convert to .CSV file format."},
        {"out.m", "Convert to MATLAB .M file format."},
        {"out.lmk", "Convert to .lmk file format."},
    };
    // LMK output holds specimens of any shape, so only a refused input applies to it.
    const struct {
        const char* bytes;
        const char* message;
        std::vector<std::string> outputs;
        // True when the input itself cannot be parsed, as with the x in the third row: the run
        // then stops after the heading. When false, the specimens were read and the listing goes
        // on up to the format line. In the first row, LM=2 followed by LM=1 parses well and fails
        // only because the counts 2 and 1 differ.
        bool readRefusal;
    } cases[] = {
        {"LM=2\n1 2\n3 4\nLM=1\n1 2\n", "All specimens must have\nsame number of landmarks.",
         {"out.qmx", "out.csv", "out.m"}, false},
        {"LM=1\n1 2\nLM3=1\n1 2 3\n", "All specimens must have\nsame number of dimensions.",
         {"out.qmx", "out.csv", "out.m"}, false},
        {"LM=1\n1 2\nLM=1\n1 x\n", "'x' is not a valid floating point value\nBad decimal character in coordinates?",
         {"out.qmx", "out.csv", "out.m", "out.lmk"}, true},
    };
    for (const auto& c : cases) {
        for (const std::string& output : c.outputs) {
            SCOPED_TRACE(output + ": " + c.message);
            listing.lines.clear();
            // Put back for each run, so the comparison below tells whether this very run touched
            // the existing file.
            writeFile(output, "old");
            const std::string input = writeFile("bad.lmk", c.bytes);
            setFiles(input, path(output));
            try {
                RunConvertLmkFile(state.context(), state.files(), {});
                ADD_FAILURE() << "not refused";
            } catch (const ElmkException& e) {
                EXPECT_STREQ(e.what(), c.message);
            }
            EXPECT_EQ(ReadBytes(path(output)), "old");
            if (c.readRefusal)
                EXPECT_THAT(listing.lines, ElementsAre("@H..... Convert file type ....."));
            else
                EXPECT_THAT(listing.lines,
                            ElementsAre("@H..... Convert file type .....", "Converting: " + input,
                                        "To: " + path(output), "Scale factor will not be applied",
                                        convertLine.at(output)));
        }
    }
}

TEST_F(ConvertLmkFileTest, DialogStepsReportWhatWasRead)
{
    setFiles(copyFixture("ConvertLmkFileu", "two_rows.qmx"), path("out.lmk"));
    // The pointer owns the list for both later steps, which only take a reference to it, so it
    // must live until the file is created.
    const std::unique_ptr<TdataList> data = OpenConvertLmkFile(state.context(), state.files());
    const ConvertLmkFileInfo info = DescribeConvertInput(*data, state.InputExtension);
    EXPECT_EQ(info.nSpecimens, 2);
    EXPECT_EQ(info.nLM, 3);
    EXPECT_EQ(info.nDims, 2);
    EXPECT_TRUE(info.qmxOptionsEnabled);
    // After opening and describing, the heading is the only line: names, scale and format are not
    // listed yet.
    EXPECT_EQ(listing.lines, std::vector<std::string>{"@H..... Convert file type ....."});
    CreateConvertLmkFile(state.context(), state.files(), *data, {});
    EXPECT_EQ(ReadBytes(path("out.lmk")), expected("two_rows.lmk"));
}

TEST(DescribeConvertInput, CountsOfTheSpecimenTheReaderReturns)
{
    // The LMK reader returns the first specimen, the QMX reader the last.
    TdataList list;
    // The specimens differ in both counts, so the result tells which one was described: 2
    // landmarks in 2 dimensions, or 3 in 3.
    list.Add(test::Specimen2D({{1, 2}, {3, 4}}));
    list.Add(test::Specimen3D({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}));
    // .LMK gives the counts of the first specimen, the other two rows those of the last. .TXT
    // behaves like .QMX, so .LMK is the special case here.
    const struct {
        const char* extension;
        int nLM;
        int nDims;
        bool qmxOptions;
    } cases[] = {
        {".LMK", 2, 2, false},
        {".QMX", 3, 3, true},
        {".TXT", 3, 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension);
        const ConvertLmkFileInfo info = DescribeConvertInput(list, c.extension);
        EXPECT_EQ(info.nSpecimens, 2);
        EXPECT_EQ(info.nLM, c.nLM);
        EXPECT_EQ(info.nDims, c.nDims);
        EXPECT_EQ(info.qmxOptionsEnabled, c.qmxOptions);
    }
}

TEST_F(ConvertLmkFileTest, ReadErrorLeavesNoData)
{
    // The header announces 2 rows of 6 values but only one row follows, so the read fails and no
    // output may appear.
    setFiles(writeFile("bad.qmx", "1 2 6 0\n1 2 3 4 5 6\n"), path("out.lmk"));
    EXPECT_THROW(RunConvertLmkFile(state.context(), state.files(), {}), ElmkException);
    EXPECT_FALSE(std::filesystem::exists(path("out.lmk")));
}

TEST_F(ConvertLmkFileTest, LmkInputWithoutSpecimensIsRefused)
{
    // Blank lines hold nothing malformed, yet an input with zero specimens counts as a failed read
    // and not as an empty conversion.
    const std::string input = writeFile("empty.lmk", "\n  \n");
    setFiles(input, path("out.lmk"));
    try {
        RunConvertLmkFile(state.context(), state.files(), {});
        FAIL() << "not refused";
    } catch (const ElmkException& e) {
        EXPECT_EQ(std::string(e.what()), "File \"" + input + "\" was not read:\nit holds no specimens");
    }
    EXPECT_FALSE(std::filesystem::exists(path("out.lmk")));
    EXPECT_THAT(listing.lines, ::testing::Not(::testing::Contains("File saved.")));
}

}  // namespace
}  // namespace marlix
