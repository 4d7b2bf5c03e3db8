/*
 * Splits one QMX matrix by rows into several matrices within a single output file, and checks the
 * output bytes, the listing and the refusals. Where the layout may vary, the result is read back
 * with ReadQmxMatrix or ReadQmxLandmarks, so the splitter and the general readers must agree on
 * where rows begin and end. Further tests call ReadSplitQmxMatrix on text in memory to fix its
 * handling of headers, labels, wrapped rows and error messages. The last test covers the parsing
 * of group sizes, which comes before the split.
 */
#include "operations/splitQmxFile.h"

#include "support/operation_fixtures.h"
#include "formats/qmx_reader.h"
#include "formats/qmx_writer.h"
#include "formats/text_writer.h"
#include "model/lmkcomm.h"
#include "formats/text_reader.h"
#include "model/specimen.h"
#include "operations/groupSizes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace marlix {
namespace {

using namespace ops;
using ::testing::ElementsAre;
using test::DataDir;
using test::FileOperationTest;
using test::ReadBytes;
using test::ReplaceAll;

std::string Expected(const std::string& name, const std::string& input, const std::string& output = "")
{
    // The output repeats file names that depend on the test directory, so the stored texts hold
    // placeholders for them.
    return ReplaceAll(ReplaceAll(ReadBytes(DataDir("splitQmxFile") / name), "@INPUT@", input), "@OUTPUT@", output);
}

// Every matrix of a split output, read one after the other.
std::vector<QmxMatrix> ReadAllMatrices(const std::string& fileName, int count)
{
    TextReader file(fileName);
    std::vector<QmxMatrix> matrices(static_cast<std::size_t>(count));
    for (QmxMatrix& m : matrices)
        ReadQmxMatrix(file, NumberFormat{}, m);
    // Nothing but blank space may follow the expected number of matrices, so one matrix too many
    // fails here. One too few fails in the reading above or in the caller's cell checks.
    EXPECT_TRUE(file.seekEof());
    return matrices;
}

SplitQmxInput ReadText(const std::string& text, NumberFormat format = {})
{
    TextReader file = TextReader::fromString(text);
    return ReadSplitQmxMatrix(file, format);
}

// Catches just the given error type. Another type passes through and fails the test, and text that
// reads without an error gives a result that matches none of the messages.
template <class Error>
std::string MessageOf(const std::string& text, NumberFormat format = {})
{
    try {
        ReadText(text, format);
    } catch (const Error& e) {
        return e.what();
    }
    return "(no error)";
}

class SplitQmxFileTest : public FileOperationTest {};

TEST_F(SplitQmxFileTest, SizesThreeEmptyLineAndTwo)
{
    const std::string input = copyFixture("splitQmxFile", "five_rows.qmx");
    const std::string before = ReadBytes(input);
    setFiles(input, path("split.qmx"));
    RunSplitQmxFile(state.context(), state.files(), {.memo = std::vector<std::string>{"3", "", "2"}});

    EXPECT_EQ(ReadBytes(path("split.qmx")), Expected("five_rows_3_2.qmx", input));
    EXPECT_EQ(ReadBytes(input), before);
    EXPECT_THAT(listing.lines, ElementsAre("@H..... Split QMX file .....", "Split the QMX file into group sizes:",
                                           "  1      3", "  3      2",
                                           "2 matrices saved to file " + path("split.qmx")));
    const auto matrices = ReadAllMatrices(path("split.qmx"), 2);
    EXPECT_EQ(matrices[0].nRows, 3);
    EXPECT_EQ(matrices[1].nRows, 2);
    EXPECT_EQ(matrices[1].nCols, 4);
    // Rows and columns count from 1. Row 2 of the second group is row 5 of the input, so this is
    // the last of its 20 cells.
    EXPECT_EQ(matrices[1].cells(2, 4), "20");
}

TEST_F(SplitQmxFileTest, DefaultIsOneGroupOneLandmarkPerLine)
{
    const std::string input = copyFixture("splitQmxFile", "five_rows.qmx");
    setFiles(input, path("split.qmx"));
    // Without a memo or a group N file all rows form one group. The 4 columns are written as 2
    // landmarks of 2 coordinates, one to a line.
    RunSplitQmxFile(state.context(), state.files(), {.onePerLine = true, .dims = 2});
    EXPECT_EQ(ReadBytes(path("split.qmx")), Expected("five_rows_one_per_line.qmx", input));
    EXPECT_EQ(listing.lines.back(), "1 matrix saved to file " + path("split.qmx"));
    // Row 5, column 3 is cell 4 x 4 + 3 = 19, read back across the line breaks.
    EXPECT_EQ(ReadAllMatrices(path("split.qmx"), 1)[0].cells(5, 3), "19");
}

TEST_F(SplitQmxFileTest, SeparatedRowsLabelsAndMissingValues)
{
    const struct {
        const char* input;
        std::vector<std::string> memo;
        const char* expected;
        int matrices;
    } cases[] = {
        {"comma_labels_b.qmx", {"2", "1"}, "comma_labels_b_2_1.qmx", 2},
        {"labels_e_missing.qmx", {"2"}, "labels_e_missing_out.qmx", 1},
        {"missing_code.qmx", {"1", "1"}, "missing_code_out.qmx", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const std::string input = copyFixture("splitQmxFile", c.input);
        setFiles(input, path("split.qmx"));
        RunSplitQmxFile(state.context(), state.files(), {.memo = c.memo});
        EXPECT_EQ(ReadBytes(path("split.qmx")), Expected(c.expected, input));
        // The result is not used; the call is there for its check that the file holds this many
        // matrices and nothing after them.
        ReadAllMatrices(path("split.qmx"), c.matrices);
    }
}

TEST_F(SplitQmxFileTest, GroupNFileLoadedAndSaved)
{
    const std::string input = copyFixture("splitQmxFile", "five_rows.qmx");
    setFiles(input, path("split.qmx"));
    RunSplitQmxFile(state.context(), state.files(), {.loadGroupN = copyFixture("splitQmxFile", "group_n_3_2.qmx"),
                         .saveGroupN = path("saved.qmx")});
    EXPECT_EQ(ReadBytes(path("split.qmx")), Expected("five_rows_3_2.qmx", input));
    // A matcher that ignores order and other lines, as just these three matter here.
    EXPECT_THAT(listing.lines, ::testing::IsSupersetOf(std::vector<std::string>{"Load group N file: " + path("group_n_3_2.qmx"),
                                                        "Save group N file: " + path("saved.qmx"), "  2      2"}));
    EXPECT_EQ(ReadBytes(path("saved.qmx")), Expected("group_n_saved_3_2.qmx", input, path("split.qmx")));
}

TEST_F(SplitQmxFileTest, SavedGroupNFileLeavesEmptyLinesOut)
{
    const std::string input = copyFixture("splitQmxFile", "five_rows.qmx");
    setFiles(input, path("split.qmx"));
    // Blanks around a number are passed over as well, so the saved file must equal the one made
    // from plain 3 and 2.
    RunSplitQmxFile(state.context(), state.files(), {.memo = std::vector<std::string>{" 3", "", "2 "}, .saveGroupN = path("saved.qmx")});
    EXPECT_EQ(ReadBytes(path("saved.qmx")), Expected("group_n_saved_3_2.qmx", input, path("split.qmx")));
    // The saved sizes are themselves a QMX matrix with one row for each group and a single column,
    // which is the form a group N file must have when it is loaded.
    TextReader file(path("saved.qmx"));
    QmxMatrix m;
    ReadQmxMatrix(file, NumberFormat{}, m);
    EXPECT_EQ(m.nRows, 2);
    EXPECT_EQ(m.nCols, 1);
}

TEST_F(SplitQmxFileTest, RefusedSizesWriteNothing)
{
    // The input has 5 rows and 4 columns. 6 and -1 add up to 5, so the sign has to be checked
    // apart from the total. In the last case the sizes are fine, but 4 columns cannot be cut into
    // landmarks of 3 coordinates.
    const struct {
        SplitQmxFileOptions options;
        const char* message;
    } cases[] = {
        {{.memo = std::vector<std::string>{"3", "1"}}, "Group sizes total = 4.\nShould be = 5"},
        {{.memo = std::vector<std::string>{"6", "-1"}}, "Group size on line 2 is negative (-1)."},
        {{.memo = std::vector<std::string>{"3", "two"}}, "'two' is not a valid integer value"},
        {{.loadGroupN = "group_n_total_6.qmx"}, "Group N file total = 6.\nShould be = 5"},
        {{.loadGroupN = "group_n_two_columns.qmx"}, "Group N file must have just a single column."},
        {{.onePerLine = true, .dims = 3}, "Number of columns not a multiple of 3."},
    };
    // A copy, since the load and save names are filled in below.
    for (auto c : cases) {
        SCOPED_TRACE(c.message);
        const std::string input = copyFixture("splitQmxFile", "five_rows.qmx");
        const std::string before = ReadBytes(input);
        setFiles(input, path("split.qmx"));
        if (!c.options.loadGroupN.empty())
            c.options.loadGroupN = copyFixture("splitQmxFile", c.options.loadGroupN);
        // Set in each case, so that a refusal is also seen to come before the sizes are saved.
        c.options.saveGroupN = path("saved.qmx");
        try {
            RunSplitQmxFile(state.context(), state.files(), c.options);
            ADD_FAILURE() << "not refused";
        } catch (const MarlixError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        EXPECT_FALSE(std::filesystem::exists(path("split.qmx")));
        EXPECT_FALSE(std::filesystem::exists(path("saved.qmx")));
        EXPECT_EQ(ReadBytes(input), before);
    }
}

TEST_F(SplitQmxFileTest, ReadErrorLeavesNoOutputAndNoHeading)
{
    // The header promises 3 rows and the text has 2. The matrix is read before the heading is
    // listed, so the listing stays empty.
    setFiles(writeFile("bad.qmx", "1 3 2 0\n1 2\n3 4\n"), path("split.qmx"));
    EXPECT_THROW(RunSplitQmxFile(state.context(), state.files(), {}), ElmkException);
    EXPECT_FALSE(std::filesystem::exists(path("split.qmx")));
    EXPECT_TRUE(listing.lines.empty());
}

TEST_F(SplitQmxFileTest, ThreeDimensionalInputKeepsItsDimensionInEveryGroup)
{
    // The L after both counts announces labels for rows and columns. They are read but not passed
    // on: in the expected output the numbers follow the group's header directly.
    const std::string input = writeFile("three_d.qmx", "1 3L 9L 0 DIM=3\r\n"
                                                       "a b c\r\n"
                                                       "X1 Y1 Z1 X2 Y2 Z2 X3 Y3 Z3\r\n"
                                                       "1 2 3 4 5 6 7 8 9.5\r\n"
                                                       "-1 -2 -3 -4 -5 -6 -7 -8 -9\r\n"
                                                       "0.25 0 1 10 11 12 13 14 15\r\n");
    setFiles(input, path("split.qmx"));
    RunSplitQmxFile(state.context(), state.files(), {.memo = std::vector<std::string>{"2", "1"}});

    const std::string out = ReadBytes(path("split.qmx"));
    EXPECT_THAT(out, ::testing::HasSubstr("\r\n1 2  9  0 DIM=3\r\n1 2 3 4 5 6 7 8 9.5 \r\n"));
    EXPECT_THAT(out, ::testing::HasSubstr("\r\n1 1  9  0 DIM=3\r\n0.25 0 1 10 11 12 13 14 15 \r\n"));
    // Reading the output as landmarks shows that DIM=3 works in the second group too. Both calls
    // use the same reader, and the second goes on where the first stopped.
    TextReader file(path("split.qmx"));
    TdataList first;
    TdataList second;
    TSpecimen* last = nullptr;
    ASSERT_TRUE(ReadQmxLandmarks(file, NumberFormat{}, last, first));
    ASSERT_TRUE(ReadQmxLandmarks(file, NumberFormat{}, last, second));
    ASSERT_EQ(first.Count(), 2);
    ASSERT_EQ(second.Count(), 1);
    for (const TdataList* list : {&first, &second})
        for (const TSpecimen& s : list->all()) {
            EXPECT_EQ(s.nDims(), 3);
            EXPECT_EQ(s.nLM(), 3);
        }
    // The list and the points count from 0, so this is landmark 3 of the first row, whose z is
    // column 9.
    EXPECT_EQ(first[0].xyz()->data()[2].z, 9.5);
    EXPECT_EQ(second[0].xyz()->data()[0].x, 0.25);
    EXPECT_EQ(second[0].xyz()->data()[2].z, 15);
}

TEST_F(SplitQmxFileTest, GroupHeadersCarryTheInputsDimFieldAfterTheFlagOrCode)
{
    // The input's DIM= is carried as written, whatever the setting; without
    // one, the setting adds it only to a single group that reads as
    // landmarks, so never to these two.
    const std::string six = "1 2 3 4 5 6\r\n7 8 9 10 11 12\r\n";
    // The DIM field is carried over letter for letter, so "dim=3" stays in lower case. Where it is
    // absent, a header with flag 0 ends in a blank and one with a missing value code ends right
    // after the code.
    const struct {
        const char* header;
        std::string rows;
        bool dimHeader;
        const char* groupHeader;
    } cases[] = {
        {"1 2 6 0 DIM=2", six, false, "1 1  6  0 DIM=2"},
        {"1 2 6 1 -99 dim=3", six, false, "1 1  6  1 -99 dim=3"},
        {"1 2 6 0", six, false, "1 1  6  0 "},
        {"1 2 6 0", six, true, "1 1  6  0 "},
        {"1 2 6 1 -99", six, true, "1 1  6  1 -99"},
        {"1 2 4 0", "1 2 3 4\r\n5 6 7 8\r\n", true, "1 1  4  0 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        const std::string input = writeFile("in.qmx", c.header + std::string("\r\n") + c.rows);
        setFiles(input, path("split.qmx"));
        state.DimHeader = c.dimHeader;
        RunSplitQmxFile(state.context(), state.files(), {.memo = std::vector<std::string>{"1", "1"}});
        const std::string out = ReadBytes(path("split.qmx"));
        // The line ends on both sides make this a match of the whole line, so an added DIM field
        // or a missing blank is noticed.
        const std::size_t first = out.find(std::string("\r\n") + c.groupHeader + "\r\n");
        ASSERT_NE(first, std::string::npos) << out;
        // Searching on from the first match finds the header of the second group, which is the
        // same because both groups have one row.
        EXPECT_NE(out.find(std::string("\r\n") + c.groupHeader + "\r\n", first + 1), std::string::npos) << out;
    }
}

// Specimens of `nLM` landmarks in `d` dimensions with distinct values.
TdataList NumberedSpecimens(int count, int nLM, int d)
{
    // A value is k * 1000 + i * 10 + c: specimen index 2, landmark 25, coordinate 3 gives 2253.
    // Values stay distinct for up to 100 landmarks in 2 or 3 dimensions, so a cell in the wrong
    // place cannot pass by chance.
    TdataList list;
    for (int k = 0; k < count; ++k) {
        auto s = std::make_unique<TSpecimen>(nLM, d);
        for (int i = 1; i <= nLM; ++i)
            for (int c = 1; c <= d; ++c)
                s->putXY3(i, c, k * 1000 + i * 10 + c);
        s->setID("S" + std::to_string(k + 1));
        list.Add(std::move(s));
    }
    return list;
}

// Reads the first matrix of a file and does not look at what follows it.
QmxMatrix ReadMatrixOf(const std::string& fileName)
{
    TextReader file(fileName);
    QmxMatrix m;
    ReadQmxMatrix(file, NumberFormat{}, m);
    return m;
}

TEST_F(SplitQmxFileTest, SplitsTheRowsOurWritersWrapAsOtherReadersReadThem)
{
    // Convert wraps a row after every 20 landmarks; the split's own output
    // with one landmark a line puts each row on many lines and an empty line
    // after it. Each group must hold the rows the QMX reader reads.
    for (const int d : {2, 3}) {
        SCOPED_TRACE(d);
        // 25 landmarks are more than the 20 that fit on a line, so each row of 50 or 75 values is
        // wrapped.
        const TdataList list = NumberedSpecimens(3, 25, d);
        {
            TextWriter out(PathFromName(path("wrapped.qmx")));
            WriteQmxLandmarks(out, list, NumberFormat{}, false, false, false);
            // The file has to be complete before it is read in the next step.
            out.close();
        }
        const QmxMatrix whole = ReadMatrixOf(path("wrapped.qmx"));
        ASSERT_EQ(whole.nRows, 3);

        setFiles(path("wrapped.qmx"), path("split.qmx"));
        RunSplitQmxFile(state.context(), state.files(), {.memo = std::vector<std::string>{"2", "1"}});
        const auto groups = ReadAllMatrices(path("split.qmx"), 2);
        setFiles(path("wrapped.qmx"), path("per_line.qmx"));
        RunSplitQmxFile(state.context(), state.files(), {.onePerLine = true, .dims = d});
        // The input is now the splitter's own output, so its reader has to cope with the layout
        // its writer makes.
        setFiles(path("per_line.qmx"), path("again.qmx"));
        RunSplitQmxFile(state.context(), state.files(), {.memo = std::vector<std::string>{"1", "2"}});
        const auto again = ReadAllMatrices(path("again.qmx"), 2);

        // Sizes 2 and 1 put input row 3 in row 1 of the second group, while sizes 1 and 2 put it
        // in row 2. Comparing these cells with the matrix read whole shows any shift at a wrapped
        // line.
        for (std::size_t c = 1; c <= static_cast<std::size_t>(25 * d); ++c) {
            EXPECT_EQ(groups[0].cells(2, c), whole.cells(2, c));
            EXPECT_EQ(groups[1].cells(1, c), whole.cells(3, c));
            EXPECT_EQ(again[0].cells(1, c), whole.cells(1, c));
            EXPECT_EQ(again[1].cells(2, c), whole.cells(3, c));
        }
    }
}

TEST(ReadSplitQmxMatrix, ReadsTextAsGiven)
{
    // Lines starting with a quotation mark, single or double, are comments and keep their leading
    // blanks, while the empty line between them is dropped. The 2L takes r1 and r2 as row labels,
    // and the text after the last value of a row is passed over.
    const SplitQmxInput in = ReadText("\" c1\n\n  ' c2\n1 2L 3 0 DIM=3\nr1\nr2\n1 2 3\n4 5 6 extra\n");
    EXPECT_THAT(in.comments, ElementsAre("\" c1", "  ' c2"));
    EXPECT_EQ(in.nRows, 2);
    EXPECT_EQ(in.nCols, 3);
    EXPECT_EQ(in.missingFlag, 0);
    EXPECT_EQ(in.missingCode, "");
    EXPECT_EQ(in.cells(2, 3), "6");
}

TEST(ReadSplitQmxMatrix, SemicolonSeparatorWithDecimalComma)
{
    // Cells stay text, so the decimal comma is kept as written. The separator at the end of the
    // first row adds no cell, and the line with nothing but a separator is passed over before row
    // 2.
    const SplitQmxInput in = ReadText("1;2;2;0\n1,5;2,5;\n;\n3;4\n", NumberFormat{',', ';'});
    EXPECT_EQ(in.cells(1, 1), "1,5");
    EXPECT_EQ(in.cells(1, 2), "2,5");
    EXPECT_EQ(in.cells(2, 2), "4");
}

TEST(ReadSplitQmxMatrix, EmptyFileHasNoMatrix)
{
    // Blank text is not an error here: it gives a matrix of 0 rows and 0 columns, and a caller has
    // to test for that.
    const SplitQmxInput in = ReadText("  \n\n");
    EXPECT_EQ(in.nRows, 0);
    EXPECT_EQ(in.nCols, 0);
}

TEST(ReadSplitQmxMatrix, RowsGoOnOverLinesUntilComplete)
{
    // 40 values then 20, with or without a separator ending the first line;
    // empty lines between and inside rows are passed over.
    std::string first;
    std::string second;
    for (int i = 1; i <= 40; ++i)
        first += std::to_string(i) + " ";
    for (int i = 41; i <= 60; ++i)
        second += std::to_string(i) + " ";
    const std::string header = "1 2 60 0\n";
    // The three ways the first line of a row can end: plainly, with a separator, or with an empty
    // line after it. None of them may add a cell or end the row early.
    for (const std::string& end : {std::string("\n"), std::string(",\n"), std::string("\n\n")}) {
        SCOPED_TRACE(end);
        const SplitQmxInput in = ReadText(header + first + end + second + "\n\n" + first + end + second + "\n");
        ASSERT_EQ(in.cells.nRows(), 2u);
        EXPECT_EQ(in.cells(1, 40), "40");
        // Cell 41 is the first value after the line break, where an extra or lost cell would show
        // first.
        EXPECT_EQ(in.cells(1, 41), "41");
        EXPECT_EQ(in.cells(2, 60), "60");
    }
    // With 2E each row ends in a label, which may stand on a line of its own or after the last
    // value. If "first" were not taken as the label of row 1, row 2 would not start with 3.
    const SplitQmxInput labelled = ReadText("1 2E 2 0\n1\n2\nfirst\n3\n4 second\n");
    EXPECT_EQ(labelled.cells(1, 2), "2");
    EXPECT_EQ(labelled.cells(2, 1), "3");
}

TEST(ReadSplitQmxMatrix, Messages)
{
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"1 2 2\n", "Bad format for QMX header line."},
        {"2 2 2 0\n", "Must be Qmxstat matrix type = 1"},
        {"1 2 2 1\n1 2\n", "No missing value code given."},
        {"1 3L 2 0\nr1 r2\n", "End of file reading row labels."},
        {"1 1 3L 0\nX Y\n", "End of file reading column labels."},
        {"1 2 2 0\n1 2\n3,\n\n", "End of file encountered when trying to read row 2 column 2 from line 2 of input file."},
        {"1 3 2 0\n1 2\n3 4\n", "End of file encountered when trying to read row 3 column 1 from line 2 of input file."},
        {"1 1E 2 0\n1 2,\n", "End of file reading end label for row 1."},
        {"1 1E 2 0\n1 2\n", "End of file reading end label for row 1."},
        {"1 2 3 0\n1 2\n3\n4 5\n", "End of file encountered when trying to read row 2 column 3 from line 3 of input file."},
        {"1 1 3 0\n1,,2,3\n", "Empty value for row 1, column 2 in line 1 of input file."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageOf<ElmkException>(c.text), c.message) << c.text;

    // The letter is taken off the count before the number is read, so the message quotes x and not
    // xB. This is a different error type from the cases above.
    EXPECT_EQ(MessageOf<ConversionError>("1 xB 2 0\n"), "'x' is not a valid integer value");
}

TEST(GroupSizes, MemoLines)
{
    const std::vector<std::string> memo{"3", "  ", "2", ""};
    EXPECT_THAT(ParseGroupSizes(memo), ElementsAre(GroupSize{1, 3}, GroupSize{3, 2}));
    // The empty part between the commas is kept, so line numbers come out the same from a list as
    // from a memo.
    EXPECT_THAT(SplitSizesList("3,,2"), ElementsAre("3", "", "2"));
    EXPECT_THAT(SplitSizesList("7"), ElementsAre("7"));
    EXPECT_EQ(MatrixCountText(1), "1 matrix");
    EXPECT_EQ(MatrixCountText(0), "0 matrices");
    EXPECT_EQ(StrToInt("+7"), 7);
    EXPECT_EQ(StrToInt("-7"), -7);
    // A number must fill the whole text with at most one sign. The last value is one more than the
    // largest 32-bit int, 2147483647, and must be refused rather than wrap round.
    for (const char* bad : {"", "+", "+-7", "7x", "3.0", "2147483648"})
        EXPECT_THROW(StrToInt(bad), ConversionError) << bad;
}

}  // namespace
}  // namespace marlix
