// LMK to LMK conversion is written while the input is read; its files and
// listing must be those of reading the whole input first.

#include "operations/ConvertLmkFileu.h"

#include "support/operation_fixtures.h"
#include "formats/landmark_file.h"
#include "formats/lmk_file.h"
#include "formats/qmx_writer.h"
#include "formats/text_writer.h"
#include "model/lmkcomm.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace marlix {
namespace {

using namespace ops;
using ::testing::AnyOf;
using ::testing::Each;
using ::testing::ElementsAre;
using test::FileOperationTest;
using test::ReadBytes;

class ConvertLmkStreamTest : public FileOperationTest {};

TEST_F(ConvertLmkStreamTest, SameBytesAndListingAsTheWholeList)
{
    // One input mixes a 2D specimen with a curve and an image name, a 3D specimen with the text
    // fields and a scale, and one without landmarks. To LMK, specimens of different shapes may
    // stand in one file.
    const std::string input =
        writeFile("in.lmk", "LM=3\r\n1 2\r\n3 4\r\n5 6\r\nCURVES=1\r\nPOINTS=2\r\n1 1\r\n2 2\r\nIMAGE=a b.jpg\r\n"
                            "LM3=2\r\n1 2 3\r\n4 5 6\r\nID=x\r\nCOMMENT=c\r\nVARIABLES=v=1\r\nSCALE=0.5\r\n"
                            "LM=0\r\n");
    // The reference is made by loading the whole list and writing it to memory with the LMK
    // writer, so the test needs no stored file and follows a change of the format.
    auto list = LoadLmkFile(input, NumberFormat{});
    TextWriter expected = TextWriter::toMemory();
    WriteLmkFile(expected, *list, NumberFormat{});

    setFiles(input, path("out.lmk"));
    RunConvertLmkFile(state.context(), state.files(), {});
    EXPECT_EQ(ReadBytes(path("out.lmk")), expected.str());
    EXPECT_THAT(listing.lines,
                ElementsAre("@H..... Convert file type .....", "Converting: " + input, "To: " + path("out.lmk"),
                            "Scale factor will not be applied", "Convert to .lmk file format.", "File saved."));
}

TEST_F(ConvertLmkStreamTest, RefusedInputLeavesNoFileAndNoConversionLines)
{
    const struct {
        const char* bytes;
        // A null message means that just the opening of the error, with the file's name, is
        // compared.
        const char* message;
    } cases[] = {
        {"LM=1\n1 2\nLM=1\n1 x\n", "'x' is not a valid floating point value\nBad decimal character in coordinates?"},
        {"LM=1\n1 2\nLM=\n", nullptr},
        {"\n \n", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        listing.lines.clear();
        setFiles(writeFile("bad.lmk", c.bytes), path("out.lmk"));
        try {
            RunConvertLmkFile(state.context(), state.files(), {});
            ADD_FAILURE() << "not refused";
        } catch (const MarlixError& e) {
            if (c.message)
                EXPECT_STREQ(e.what(), c.message);
            else
                EXPECT_THAT(e.what(), ::testing::StartsWith("File \"" + path("bad.lmk") + "\" was not read:\n"));
        }
        EXPECT_FALSE(std::filesystem::exists(path("out.lmk")));
        // In the first case a good specimen comes before the bad one, so part of the output may be
        // made by the time the error is found. The names and the format are still not listed,
        // because those lines wait until the input has been read without error.
        EXPECT_THAT(listing.lines, ElementsAre("@H..... Convert file type ....."));
    }
}

TEST_F(ConvertLmkStreamTest, ExistingOutputSurvivesARefusedInput)
{
    writeFile("out.lmk", "old");
    setFiles(writeFile("bad.lmk", "LM=1\n1 2\nLM=1\n1 x\n"), path("out.lmk"));
    EXPECT_THROW(RunConvertLmkFile(state.context(), state.files(), {}), ElmkException);
    EXPECT_EQ(ReadBytes(path("out.lmk")), "old");
}

}  // namespace
}  // namespace marlix

namespace marlix {
namespace {

using namespace ops;
using ::testing::AnyOf;
using ::testing::Each;
using ::testing::ElementsAre;
using test::FileOperationTest;
using test::ReadBytes;

// LMK to QMX, CSV and MATLAB read the input again instead of holding it;
// the file must be the one written from the whole list.
class ConvertLmkToQmxStreamTest : public FileOperationTest {
protected:
    // Makes the text a conversion must produce by loading all specimens and calling the writer for
    // the output's extension: .csv, .m, or QMX for any other. The MATLAB writer takes no label
    // choice, so labelsFromID has no effect there.
    static std::string wholeListText(const std::string& input, const std::string& output,
                                     const ConvertLmkFileOptions& options)
    {
        auto list = LoadLmkFile(input, NumberFormat{});
        TextWriter text = TextWriter::toMemory();
        if (output.ends_with(".csv")) {
            WriteCsvLandmarks(text, *list, NumberFormat{}, options.useScale, options.labelsFromID);
        } else if (output.ends_with(".m")) {
            WriteMatlabLandmarks(text, *list, options.useScale);
        } else {
            // The CSV writer gets the label choice as an argument, but the QMX writer takes its
            // labels from the IDs. So an image name, where there is one, is copied over the ID
            // first; this changes just the list loaded here.
            for (TSpecimen& s : list->all())
                if (!options.labelsFromID && !s.ImageFn().empty())
                    s.setID(s.ImageFn());
            WriteQmxLandmarks(text, *list, NumberFormat{}, options.useScale, false, false);
        }
        return text.str();
    }
};

TEST_F(ConvertLmkToQmxStreamTest, SameBytesAsTheWholeList)
{
    // 205 rows (row labels run past 200 per line), 23 landmarks (rows wrap
    // after 20), IDs empty, with blanks or blank only, image paths, scales.
    std::string lmk2d;
    std::string lmk3d;
    // The remainders overlap on purpose of coverage: specimen 9 has an image and the ID "id 9",
    // specimen 5 a blank ID and a scale, specimen 15 an image and a scale. Specimens whose number
    // fits none of them have coordinates alone. The 3D text needs just three specimens, as the
    // long rows and labels are covered by the 2D one.
    for (int k = 1; k <= 205; ++k) {
        lmk2d += "LM=23\r\n";
        for (int i = 1; i <= 23; ++i)
            lmk2d += std::to_string(k * i % 97) + ".125 -" + std::to_string(i) + ".5\r\n";
        if (k % 3 == 0)
            lmk2d += "IMAGE=dir/sub dir/img " + std::to_string(k) + ".jpg\r\n";
        if (k % 4 == 1)
            lmk2d += "ID=" + std::string(k % 8 == 1 ? "id " + std::to_string(k) : "  ") + "\r\n";
        if (k % 5 == 0)
            lmk2d += "SCALE=0.25\r\n";
        if (k <= 3) {
            lmk3d += "LM3=2\r\n1 2 " + std::to_string(k) + "\r\n4.5 5 6\r\n";
            lmk3d += "ID=s" + std::to_string(k) + "\r\nSCALE=2\r\n";
        }
    }
    const std::string in2d = writeFile("in2d.lmk", lmk2d);
    const std::string in3d = writeFile("in3d.lmk", lmk3d);
    for (const std::string& input : {in2d, in3d}) {
        for (const std::string& output : {path("out.qmx"), path("out.csv"), path("out.m")}) {
            // The two sets of options are opposites: no scale with image names as labels, and
            // scale with IDs as labels.
            for (const ConvertLmkFileOptions options :
                 {ConvertLmkFileOptions{}, ConvertLmkFileOptions{.useScale = true, .labelsFromID = true}}) {
                SCOPED_TRACE(input + " to " + output + (options.useScale ? " scaled, ID labels" : ""));
                listing.lines.clear();
                setFiles(input, output);
                RunConvertLmkFile(state.context(), state.files(), options);
                EXPECT_EQ(ReadBytes(output), wholeListText(input, output, options));
                EXPECT_EQ(listing.lines.back(), "File saved.");
            }
        }
    }
}

TEST_F(ConvertLmkToQmxStreamTest, LargeInputCheckedInTwoPartsAtOnce)
{
    // Over the size whose first pass reads its later half on a thread of its
    // own: the labels of both halves, in order (default IDs, IDs that look
    // like them, image names), and the refusal of the first specimen of
    // another shape, in either half.
    std::string lmk;
    int specimens = 0;
    // Specimens are added until the text reaches 17 MiB. Each third one gets an image name and
    // each fifth an ID one above its own number, so specimen 5 is called 6; labels numbered
    // wrongly where the halves join would show up in the comparison.
    while (lmk.size() < (std::size_t{17} << 20)) {
        ++specimens;
        lmk += "LM=30\n";
        for (int i = 1; i <= 30; ++i)
            lmk += std::to_string(specimens % 1000) + ".12345678 -" + std::to_string(i) + ".87654321\n";
        lmk += specimens % 3 == 0 ? "IMAGE=img" + std::to_string(specimens) + ".jpg\n" : "";
        lmk += specimens % 5 == 0 ? "ID=" + std::to_string(specimens + 1) + "\n" : "";
    }
    const std::string input = writeFile("large.lmk", lmk);
    setFiles(input, path("out.qmx"));
    RunConvertLmkFile(state.context(), state.files(), {});
    EXPECT_EQ(ReadBytes(path("out.qmx")), wholeListText(input, path("out.qmx"), {}));

    const std::string fewer = "LM=2\n1 2\n3 4\n";
    // Has the same 30 landmarks as the large input but three dimensions, so it can be refused for
    // its dimensions alone, while fewer differs in its landmark count. That lets the message tell
    // which of the two was found first.
    const std::string flat = "LM3=30\n" + [] {
        std::string rows;
        for (int i = 1; i <= 30; ++i)
            rows += "1 2 3\n";
        return rows;
    }();
    // The first two inputs hold both faults at the end in either order, and the earlier one must
    // be named. In the third the two faults lie far apart: a search from offset 1000 starts inside
    // specimen 2, so fewer goes in before specimen 3, while flat stays at the very end. The fault
    // near the start must win even if the end is read at the same time.
    const struct {
        std::string text;
        const char* error;
    } refused[] = {
        {lmk + fewer + flat, "All specimens must have\nsame number of landmarks."},
        {lmk + flat + fewer, "All specimens must have\nsame number of dimensions."},
        {lmk.substr(0, lmk.find("LM=", 1000)) + fewer + lmk.substr(lmk.find("LM=", 1000)) + flat,
         "All specimens must have\nsame number of landmarks."},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.error);
        setFiles(writeFile("refused.lmk", c.text), path("refused.qmx"));
        try {
            RunConvertLmkFile(state.context(), state.files(), {});
            ADD_FAILURE() << "not refused";
        } catch (const ElmkException& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
    }
}

TEST_F(ConvertLmkToQmxStreamTest, RefusalsKeepAnExistingOutput)
{
    // The inputs are readable but their specimens do not share one shape, or have no landmarks.
    // The message follows the first specimen that differs from the first one: in the opening case
    // that is LM=1 after LM=2, although a 3D specimen comes later.
    const struct {
        const char* output;
        const char* bytes;
        const char* message;
        // Last line expected in the listing. A fault of shape is reported after the conversion has
        // been announced, unlike a read error, which leaves the heading alone.
        const char* line;
    } cases[] = {
        {"out.qmx", "LM=2\n1 2\n3 4\nLM=1\n1 2\nLM3=1\n1 2 3\n", "All specimens must have\nsame number of landmarks.",
         "Convert to .QMX file format."},
        {"out.qmx", "LM=1\n1 2\nLM3=1\n1 2 3\nLM=2\n1 2\n3 4\n", "All specimens must have\nsame number of dimensions.",
         "Convert to .QMX file format."},
        {"out.qmx", "LM=0\nID=a\nLM=0\nID=b\n", "Specimens without landmarks cannot be written to a QMX file.",
         "Convert to .QMX file format."},
        {"out.csv", "LM=1\n1 2\nLM=1\n1 2\nLM=2\n1 2\n3 4\n", "All specimens must have\nsame number of landmarks.",
         "Convert to .CSV file format."},
        {"out.m", "LM3=1\n1 2 3\nLM=1\n1 2\n", "All specimens must have\nsame number of dimensions.",
         "Convert to MATLAB .M file format."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        listing.lines.clear();
        writeFile(c.output, "old");
        const std::string input = writeFile("bad.lmk", c.bytes);
        setFiles(input, path(c.output));
        try {
            RunConvertLmkFile(state.context(), state.files(), {});
            ADD_FAILURE() << "not refused";
        } catch (const ElmkException& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(ReadBytes(path(c.output)), "old");
        EXPECT_THAT(listing.lines,
                    ElementsAre("@H..... Convert file type .....", "Converting: " + input, "To: " + path(c.output),
                                "Scale factor will not be applied", c.line));
    }
    // A read error after a shape refusal is the one reported, as when the
    // whole file is read first.
    setFiles(writeFile("bad.lmk", "LM=2\n1 2\n3 4\nLM=1\n1 2\nLM=1\n1 x\n"), path("out.qmx"));
    // EXPECT_THROW looks at the type alone, so the statement inside catches the exception, checks
    // its text and throws it on for the macro to see.
    EXPECT_THROW(
        try { RunConvertLmkFile(state.context(), state.files(), {}); } catch (const ElmkException& e) {
            EXPECT_THAT(e.what(), ::testing::StartsWith("'x' is not a valid floating point value"));
            throw;
        },
        ElmkException);
}

TEST_F(ConvertLmkToQmxStreamTest, InputChangedBetweenPassesIsRefused)
{
    // The input is read again after the checks: one that has changed since
    // would not fit the header already written.
    const struct {
        const char* output;
        // Replacement for an input of two specimens with one landmark. The cases are one specimen
        // more, one fewer, and the same number with a second one of another shape, so both the
        // count and the shapes have to be compared with the first pass.
        const char* now;
    } cases[] = {
        {"out.qmx", "LM=1\n1 2\nLM=1\n3 4\nLM=1\n5 6\n"},
        {"out.csv", "LM=1\n1 2\n"},
        {"out.m", "LM=1\n1 2\nLM=2\n3 4\n5 6\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        writeFile(c.output, "old");
        const std::string input = writeFile("in.lmk", "LM=1\n1 2\nLM=1\n3 4\n");
        setFiles(input, path(c.output));
        // The line "Convert to ..." is listed after the first pass and before the second, which
        // makes it the place to swap the file. The callback refers to the current case, so it must
        // be set anew in each round.
        state.Listing = [&](std::string_view line) {
            if (line.starts_with("Convert to "))
                writeFile("in.lmk", c.now);
        };
        try {
            RunConvertLmkFile(state.context(), state.files(), {});
            ADD_FAILURE() << "not refused";
        } catch (const ElmkException& e) {
            EXPECT_EQ(e.what(), "File \"" + input + "\" changed while it was read.");
        }
        EXPECT_EQ(ReadBytes(path(c.output)), "old");
    }
}

// QMX to LMK, to CSV and to one matrix of QMX or MATLAB read the matrix two
// or three times, one row at a time; the file and the listing must be those
// of reading it whole first.
class ConvertQmxStreamTest : public FileOperationTest {};

TEST_F(ConvertQmxStreamTest, SameBytesAndListingAsTheWholeList)
{
    // The header announces 205 labelled rows and six labelled columns, which is three landmarks in
    // two dimensions. The row labels come ten to a line, so they run over many lines, and each
    // seventh looks like an image file name.
    std::string qmx = "\" 205 rows, labels on lines of their own\r\n1 205L 6L 0\r\n";
    for (int k = 1; k <= 205; ++k)
        qmx += (k % 7 == 0 ? "img" + std::to_string(k) + ".jpg" : "s" + std::to_string(k)) + (k % 10 == 0 ? "\r\n" : " ");
    qmx += "\r\nX1 Y1 X2 Y2 X3 Y3\r\n";
    for (int k = 1; k <= 205; ++k)
        qmx += std::to_string(k) + ".25 -1 2 3.5 4 " + std::to_string(k % 13) + "\r\n";
    // In the plain matrix DIM=3 makes nine columns three landmarks, and its second row is split
    // over two lines, so a row cannot be taken to be a line. The matrix after it has its labels at
    // the rows' ends.
    const std::string inputs[] = {
        writeFile("labels.qmx", qmx),
        writeFile("plain.qmx", "1 2 9 0 DIM=3\n1 2 3 4 5 6 7 8 9\n9 8 7\n6 5 4 3 2 1\n"),
        writeFile("ends.qmx", "1 3E 6 0\n1 2 3 4 5 6 a.jpg\n1 2 3 4 5 7 b\n1 2 3 4 5 8 c\n"),
        // More labels on the line than rows; labels at the rows' beginnings.
        writeFile("extra.qmx", "1 2L 6 0\nfirst second third\n1 2 3 4 5 6\n6 5 4 3 2 1\n"),
        writeFile("begins.qmx", "1 2B 6 0\nx.tif 1 2 3 4 5 6\ny 6 5 4\n3 2 1\n"),
    };
    ConvertLmkFileOptions byID;
    byID.labelsFromID = true;
    byID.useScale = true;
    for (const std::string& input : inputs) {
        for (const char* extension : {".lmk", ".qmx", ".csv", ".m"}) {
            for (const ConvertLmkFileOptions& options : {ConvertLmkFileOptions{}, byID}) {
                SCOPED_TRACE(input + extension + (options.labelsFromID ? " by ID" : ""));
                listing.lines.clear();
                setFiles(input, path(std::string("whole") + extension));
                // Opening and creating as two steps holds the whole list in memory and gives the
                // reference. It writes to a name of its own, so both files exist when they are
                // compared.
                const std::unique_ptr<TdataList> data = OpenConvertLmkFile(state.context(), state.files());
                CreateConvertLmkFile(state.context(), state.files(), *data, options);
                std::vector<std::string> expected = listing.lines;
                // The third line of the listing names the output and is the one place where the
                // two runs may differ.
                expected[2] = "To: " + path(std::string("each") + extension);

                listing.lines.clear();
                setFiles(input, path(std::string("each") + extension));
                RunConvertLmkFile(state.context(), state.files(), options);
                EXPECT_EQ(ReadBytes(path(std::string("each") + extension)),
                          ReadBytes(path(std::string("whole") + extension)));
                EXPECT_EQ(listing.lines, expected);
            }
        }
    }
}

TEST_F(ConvertQmxStreamTest, RefusedInputKeepsAnExistingOutputAndListsNoConversion)
{
    // A bad value in the last row (the first row's specimen is made by then),
    // a missing value, too few landmarks, four dimensions, a missing-value
    // code.
    for (const char* bytes : {"1 2 6 0\n1 2 3 4 5 6\n1 2 3 4 5 x\n", "1 2 6 0\n1 2 3 . 5 6\n1 2 3 4 5 6\n",
                              "1 2 4 0\n1 2 3 4\n1 2 3 x\n",
                              "1 2 12 0 DIM=4\n1 2 3 4 5 6 7 8 9 10 11 12\n1 2 3 4 5 6 7 8 9 10 11 12\n",
                              "1 2L 6 1 -9\na b\n1 2 3 4 5 6\n1 2 3 -9 5 6\n"}) {
        for (const char* output : {"out.lmk", "out.csv", "out.m", "out.qmx"}) {
            SCOPED_TRACE(std::string(bytes) + output);
            listing.lines.clear();
            writeFile(output, "old");
            const std::string input = writeFile("bad.qmx", bytes);
            // The expected message is taken from loading the same file whole, so the test holds no
            // wording of its own and demands the same error where an input has more than one
            // fault, as the third does.
            std::string whole;
            try {
                LoadLandmarkFile(input, NumberFormat{});
            } catch (const ElmkException& e) {
                whole = e.what();
            }
            setFiles(input, path(output));
            try {
                RunConvertLmkFile(state.context(), state.files(), {});
                ADD_FAILURE() << "not refused";
            } catch (const ElmkException& e) {
                EXPECT_EQ(e.what(), whole);
            }
            EXPECT_EQ(ReadBytes(path(output)), "old");
            // Nothing temporary is left beside the files the test wrote.
            EXPECT_THAT(test::FileNames(dir), Each(AnyOf("bad.qmx", "out.lmk", "out.csv", "out.m", "out.qmx")));
            // The checks of the matrix come before the conversion is announced, so the heading
            // stands alone for all four output forms.
            EXPECT_THAT(listing.lines, ElementsAre("@H..... Convert file type ....."));
        }
    }
}

// To LMK the input is read once, while the output is written: an output
// that cannot be made is still reported after the input's own errors and
// after the conversion's lines, as when the input was checked first.
TEST_F(ConvertQmxStreamTest, OutputThatCannotBeMadeIsReportedAfterTheInput)
{
    // The folder does not exist, so the output cannot be made. With a bad input as well, the
    // input's error must be the one thrown.
    const std::string output = path("missing/out.lmk");
    setFiles(writeFile("bad.qmx", "1 2 6 0\n1 2 3 4 5 6\n1 2 3 4 5 x\n"), output);
    EXPECT_THROW(RunConvertLmkFile(state.context(), state.files(), {}), ElmkException);

    listing.lines.clear();
    setFiles(writeFile("good.qmx", "1 2 6 0\n1 2 3 4 5 6\n1 2 3 4 5 7\n"), output);
    EXPECT_THROW(RunConvertLmkFile(state.context(), state.files(), {}), FileError);
    // The good input gets as far as its conversion line before the file error appears, and the
    // missing folder is not created on the way.
    EXPECT_EQ(listing.lines.back(), "Convert to .lmk file format.");
    EXPECT_FALSE(std::filesystem::exists(path("missing")));
}

// To LMK the input is read once; to the other forms, twice.
TEST_F(ConvertQmxStreamTest, InputChangedBetweenTheReadingsIsRefused)
{
    writeFile("out.csv", "old");
    const std::string input = writeFile("in.qmx", "1 2 6 0\n1 2 3 4 5 6\n1 2 3 4 5 6\n");
    setFiles(input, path("out.csv"));
    // Swaps the file once the first reading has passed. The new matrix keeps its header and size
    // and merely has a missing value in the last row, so a comparison of counts would not notice
    // it; the error must still say that the file changed, not that a value is missing.
    state.Listing = [&](std::string_view line) {
        if (line.starts_with("Convert to "))
            writeFile("in.qmx", "1 2 6 0\n1 2 3 4 5 6\n1 2 3 . 5 6\n");
    };
    try {
        RunConvertLmkFile(state.context(), state.files(), {});
        ADD_FAILURE() << "not refused";
    } catch (const ElmkException& e) {
        EXPECT_EQ(e.what(), "File \"" + input + "\" changed while it was read.");
    }
    EXPECT_EQ(ReadBytes(path("out.csv")), "old");
}

}  // namespace
}  // namespace marlix
