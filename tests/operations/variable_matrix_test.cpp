/*
 * Checks how the VARIABLES lines of an LMK file become a table with one row per specimen and one
 * column per name, and how that table is written as CSV, MATLAB or QMX text. The first test calls
 * TabulateVariables on a list in memory. The fixture tests write in.lmk, run BuildVariableMatrix
 * and compare the output file, the listing lines and the platform's counters. The output extension
 * picks the format, and the decimal character decides the field separator.
 */
#include "support/operation_fixtures.h"

#include "formats/qmx_reader.h"
#include "formats/text_reader.h"
#include "model/lmkcomm.h"
#include "operations/batch_operations.h"
#include "operations/variable_matrix.h"
#include "support/lmk_support.h"

#include <gmock/gmock.h>

namespace {

using marlix::ElmkException;
namespace ops = marlix::ops;
using marlix::test::crlf;
using testing::ElementsAre;
using testing::ThrowsMessage;

// Both specimens carry both names, so this input needs no missing code. The IDs are not numbers,
// which makes the MATLAB output a cell array.
constexpr const char* TwoSpecimens = "LM=0\nID=m1\nVARIABLES=sex=1,age=3\nLM=0\nID=m2\nVARIABLES=sex=2,age=5\n";

class VariableMatrix : public marlix::test::DirectRunTest {};

// A specimen without an ID is labelled by its zero-based place, so the second one of the last case
// gets 1. The bool turns true once a cell holds 999; a table without names has no cells and keeps
// it false.
TEST(TabulateVariables, NamesInFirstSpellingRowsWithMissingCode)
{
    struct Case {
        const char* lmk;
        char decimal;
        ops::VariableTable table;
    };
    const Case cases[] = {
        {"LM=0\nID=m1\nVARIABLES=sex=1,age=3\nLM=0\nID=m2\nVARIABLES=sex=2,age=5\n", '.',
         {{"sex", "age"}, {"m1 ", "m2 "}, {{"1", "3"}, {"2", "5"}}, false}},
        // Names meet in any case; a field without '=' gives nothing; an empty
        // value, or a name the specimen lacks, is missing.
        {"LM=0\nVARIABLES=Sex=1;age=3\nLM=0\nVARIABLES=SEX=2 junk\nLM=0\nVARIABLES=age=;sex=4\nLM=0\n", ',',
         {{"Sex", "age"}, {"0", "1", "2", "3"}, {{"1", "3"}, {"2", "999"}, {"4", "999"}, {"999", "999"}}, true}},
        {"LM=0\nID=a\nLM=0\nVARIABLES=novalue\n", '.', {{}, {"a ", "1"}, {{}, {}}, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lmk);
        // Reader and table must agree on the separator: a decimal comma makes it ';', so
        // Sex=1;age=3 splits into two fields.
        const auto format = marlix::NumberFormat::fromDecimal(c.decimal);
        const auto list = marlix::test::readLmk(c.lmk, format);
        EXPECT_EQ(ops::TabulateVariables(*list, format.listSeparator), c.table);
    }
}

// The heading 1,2L,2,0 gives two labelled rows, two columns and 0 for no missing code.
TEST_F(VariableMatrix, CsvHasHeadingNamesAndOneRowPerSpecimen)
{
    write("in.lmk", TwoSpecimens);
    run(ops::BuildVariableMatrix, "in.lmk", "vars.csv");
    // An ID read from ID=m1 ends with a blank, which a quoted field keeps.
    EXPECT_EQ(read("vars.csv"), crlf("1,2L,2,0\nID ,sex,age\n\"m1 \",1,3\n\"m2 \",2,5\n"));
    EXPECT_THAT(lines(), ElementsAre("@H..... Build variables matrix",
                                     "Extract variables and save as a matrix in file: " + path("in.lmk"),
                                     "From directory: " + dir.string(), "File written to: vars.csv",
                                     "in directory: " + dir.string()));
    EXPECT_EQ(platform.beeps, 1);
}

TEST_F(VariableMatrix, MissingNamesGetCodeAndHeadingDeclaresIt)
{
    // Names meet in any case; the first spelling is shown. A field without
    // '=' gives nothing; an empty value counts as missing.
    write("in.lmk", "LM=0\nVARIABLES=Sex=1;age=3\n"
                    "LM=0\nVARIABLES=SEX=2 junk\n"
                    "LM=0\nVARIABLES=age=;sex=4\n");
    // The heading keeps its commas while the rows use ';', and its last fields change from 0 to
    // 1,999.
    run(ops::BuildVariableMatrix, "in.lmk", "vars.csv", ',');
    EXPECT_EQ(read("vars.csv"), crlf("1,3L,2,1,999\nID ,Sex,age\n0;1;3\n1;2;999\n2;4;999\n"));
}

TEST_F(VariableMatrix, MatlabNamesTheMatrixAfterTheFile)
{
    // Labels and values that are numbers make a matrix of numbers; any other
    // text makes a cell array in which it stands as a char literal.
    const struct {
        const char* lmk;
        const char* script;
    } cases[] = {
        {"LM=0\nID=56\nVARIABLES=OrigNum=57\nLM=0\nID=71\nVARIABLES=OrigNum=-7.5e2\n",
         "Variables=['OrigNum'];\nvars.M=[56 ,57 \n71 ,-7.5e2 ];\n"},
        {TwoSpecimens, "Variables=['sex','age'];\nvars.M={'m1 ',1 3 \n'm2 ',2 5 };\n"},
        {"LM=0\nID=O'Brien\nVARIABLES=size=big,o'k=2\nLM=0\nID=7\nVARIABLES=size=3,o'k=4\n",
         "Variables=['size','o''k'];\nvars.M={'O''Brien ','big' 2 \n7 ,3 4 };\n"},
    };
    // The passes share the same two file names, so a run has to replace the old output instead of
    // adding to it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lmk);
        write("in.lmk", c.lmk);
        run(ops::BuildVariableMatrix, "in.lmk", "vars.M");
        EXPECT_EQ(read("vars.M"), crlf(c.script));
    }
}

// A trailing blank is reason enough for quotes, hence "7 ". Quotes inside a value are doubled and
// the whole is wrapped, so "q" becomes """q""".
TEST_F(VariableMatrix, CsvQuotesWhatReadersWouldSplit)
{
    // With the decimal comma the rows are parted by ';' and the names by ','.
    write("in.lmk", "LM=0\nID=x;y\nVARIABLES=a,b=1;c=\"q\"\nLM=0\nID=7\nVARIABLES=a,b=2;c=3\n");
    run(ops::BuildVariableMatrix, "in.lmk", "vars.csv", ',');
    EXPECT_EQ(read("vars.csv"), crlf("1,2L,2,0\nID ,\"a,b\",c\n\"x;y \";1;\"\"\"q\"\"\"\n\"7 \";2;3\n"));
}

TEST_F(VariableMatrix, QmxReadsBackAsALabelledMatrix)
{
    // Unlike CSV, QMX drops the blank that ends an ID, so m1 stands bare and the inner blank of m
    // 2 calls for quotes.
    write("in.lmk", "LM=0\nID=m1\nVARIABLES=sex=1,age=3\nLM=0\nID=m 2\nVARIABLES=sex=2\n");
    run(ops::BuildVariableMatrix, "in.lmk", "vars.qmx");
    EXPECT_EQ(read("vars.qmx"), crlf("\" variables from file: " + path("in.lmk") +
                                     "\n1 2B 2L 1 999\nsex age \nm1 1 3 \n\"m 2\" 2 999 \n"));
    marlix::TextReader reader(path("vars.qmx"));
    marlix::QmxMatrix matrix;
    // The labels are dereferenced below, so a failed read has to stop the test here.
    ASSERT_TRUE(marlix::ReadQmxMatrix(reader, {}, matrix));
    EXPECT_EQ(matrix.nRows, 2);
    EXPECT_EQ(matrix.nCols, 2);
    EXPECT_EQ(matrix.missingFlag, 1);
    EXPECT_EQ(matrix.missingCode, "999");
    EXPECT_THAT(*matrix.rowLabels, ElementsAre("m1", "m 2"));
    EXPECT_THAT(*matrix.colLabels, ElementsAre("sex", "age"));
    EXPECT_EQ(matrix.cells.cell(2, 1), "2");
    EXPECT_EQ(matrix.cells.cell(2, 2), "999");
}

TEST_F(VariableMatrix, NoVariablesLeavesEmptyOutputAndNoWrittenLines)
{
    write("in.lmk", "LM=0\nID=a\nLM=0\nVARIABLES=novalue\n");
    EXPECT_THAT([&] { run(ops::BuildVariableMatrix, "in.lmk", "vars.csv"); },
                ThrowsMessage<ElmkException>("No variables - nothing to do!"));
    // The output is created before the table turns out to have no names, so an empty file stays
    // behind.
    EXPECT_TRUE(exists("vars.csv"));
    EXPECT_EQ(read("vars.csv"), "");
    EXPECT_EQ(lines().back(), "From directory: " + dir.string());
    EXPECT_EQ(platform.beeps, 0);
}

// The order of the checks shows in the messages: in.lmk as output also has a wrong type, yet the
// equal names are reported first. A missing input is found before the output is created.
TEST_F(VariableMatrix, RefusesBeforeWritingAnything)
{
    write("in.lmk", TwoSpecimens);
    EXPECT_THAT([&] { run(ops::BuildVariableMatrix, "in.lmk", "in.lmk"); },
                ThrowsMessage<ElmkException>("Input and output files are the same."));
    EXPECT_THAT([&] { run(ops::BuildVariableMatrix, "in.lmk", "vars.txt"); },
                ThrowsMessage<ElmkException>("Output file type must be .QMX, .M or .CSV"));
    EXPECT_FALSE(exists("vars.txt"));
    EXPECT_THAT([&] { run(ops::BuildVariableMatrix, "none.lmk", "vars.csv"); },
                ThrowsMessage<ElmkException>("File not found,bad name? (" + path("none.lmk") + ")"));
    EXPECT_FALSE(exists("vars.csv"));
    EXPECT_THAT([&] { run(ops::BuildVariableMatrix, "in.lmk", "no/such/dir/vars.csv"); },
                ThrowsMessage<ElmkException>("Error in creating output file: " + path("no/such/dir/vars.csv")));
    EXPECT_EQ(platform.depth, 0);
}

}  // namespace
