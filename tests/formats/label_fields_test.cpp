/*
 * Checks how specimen labels are quoted in CSV and MATLAB exports, first on single strings and
 * then in whole exported tables. The CSV tests share one path: awkwardLabels builds the specimens,
 * writeCsv exports them to a temporary file, and a Python or R script prints each row's label with
 * its first and last number. That output must equal expectedReading, so a change to the specimens
 * needs the same change there. The remaining tests compare the exporters' bytes directly and need
 * no other program.
 */
#include "formats/label_fields.h"

#include "formats/qmx_writer.h"
#include "formats/text_writer.h"
#include "model/lmkcomm.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace marlix;

namespace {

TEST(CsvField, QuotesWhatReadersWouldSplitOrTrim)
{
    struct Case {
        const char* text;
        char separator;
        const char* field;
    };
    // Whether a text is quoted depends on the separator in use: a;b is quoted for ';' and bare for
    // ','. A quote, a line break or a blank at either end forces quoting too, and inner quotes are
    // doubled, so a lone " becomes four. An inner blank and UTF-8 bytes change nothing.
    const Case cases[] = {
        {"Sample01", ',', "Sample01"},
        {"DGM,_DNPM_78-I", ',', "\"DGM,_DNPM_78-I\""},
        {"DGM,_DNPM_78-I", ';', "DGM,_DNPM_78-I"},
        {"a;b", ';', "\"a;b\""},
        {"a;b", ',', "a;b"},
        {"say \"hi\"", ',', "\"say \"\"hi\"\"\""},
        {"\"", ',', "\"\"\"\""},
        {"two\nlines", ',', "\"two\nlines\""},
        {"cr\rhere", ',', "\"cr\rhere\""},
        {"12 ", ',', "\"12 \""},
        {" lead", ';', "\" lead\""},
        {"inner blank", ',', "inner blank"},
        {"\xc3\x85lesund_\xc3\xa9", ',', "\xc3\x85lesund_\xc3\xa9"},
        {"", ',', ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CsvField(c.text, c.separator), c.field);
    }
}

TEST(MatlabString, EveryTextAValidCharLiteral)
{
    struct Case {
        const char* text;
        const char* literal;
    };
    // Only the single quote is doubled: two of them become four, plus the enclosing pair, which
    // makes six. Line breaks turn into blanks, with \r\n counting as one break, because a quoted
    // MATLAB text cannot run over a line end.
    const Case cases[] = {
        {"A", "'A'"},
        {"", "''"},
        {"O'Brien", "'O''Brien'"},
        {"''", "''''''"},
        {"say \"hi\"", "'say \"hi\"'"},
        {"two\r\nlines\rand\nmore", "'two lines and more'"},
        {"a,b;c", "'a,b;c'"},
        {"\xc3\x85lesund", "'\xc3\x85lesund'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MatlabString(c.text), c.literal);
    }
}

TSpecimen& add2D(TdataList& list, std::string id, std::vector<Tcoords> pts)
{
    auto s = std::make_unique<TSpecimen>(static_cast<int>(pts.size()), 2);
    // Copies over storage the constructor already sized from pts.size(); it does not append, so
    // the count given there and the points copied here must agree.
    std::copy(pts.begin(), pts.end(), s->xy()->data().begin());
    s->setID(std::move(id));
    // The list takes ownership, and the returned reference is to the specimen inside it.
    return list.Add(std::move(s));
}

/// Labels that a CSV reader would split, or unquote wrongly, if written bare.
TdataList awkwardLabels()
{
    TdataList list;
    // The coordinates run on from 1 to 30.5 across the specimens, so no two rows share a first or
    // last number and a label joined to the wrong row shows up.
    add2D(list, "DGM, DNPM 78-I", {{1, 2}, {3, 4}, {5, 6}});
    add2D(list, "a;b", {{7, 8}, {9, 10}, {11, 12}});
    add2D(list, "say \"hi\"", {{13, 14}, {15, 16}, {17, 18}});
    add2D(list, "\xc3\x85lesund \xc3\xa9t\xc3\xa9", {{19, 20}, {21, 22}, {23, 24}});
    add2D(list, "plain", {{25, 26}, {27, 28}, {29, 30.5}});
    return list;
}

/// The labels as the exporter writes them (blanks become '_'), each with
/// its first and last value, one line each.
std::string expectedReading()
{
    // Numbers appear as %g prints them, 1.00000 as 1 and 30.5 as 30.5, a form in which Python and
    // R agree.
    return "DGM,_DNPM_78-I|1|6\n"
           "a;b|7|12\n"
           "say_\"hi\"|13|18\n"
           "\xc3\x85lesund_\xc3\xa9t\xc3\xa9|19|24\n"
           "plain|25|30.5\n";
}

std::string writeCsv(const test::TempDir& dir, NumberFormat format)
{
    auto out = TextWriter::toMemory();
    WriteCsvLandmarks(out, awkwardLabels(), format, false, true);
    // Returns the file's path. A second call with the same directory uses the same name, so each
    // file must be read before the next format is written.
    return dir.write("labels.csv", out.str());
}

TEST(CsvLabels, ReadBackByPythonsCsvModule)
{
#ifdef _WIN32
    GTEST_SKIP() << "runs python3 through a POSIX shell";
#endif
    // The slice [2:] skips the two header lines. Seven fields are the label and six coordinates,
    // so a label split at its comma trips the assert and the output no longer matches. strip()
    // removes the blanks the exporter leaves beside numbers, and replace() lets one script read
    // both decimals.
    const char* script = "import csv, sys\n"
                         "path, sep = sys.argv[1], sys.argv[2]\n"
                         "num = lambda t: format(float(t.strip().replace(',', '.')), 'g')\n"
                         "with open(path, newline='', encoding='utf-8') as f:\n"
                         "    rows = list(csv.reader(f, delimiter=sep))[2:]\n"
                         "for r in rows:\n"
                         "    assert len(r) == 7, r\n"
                         "    sys.stdout.write(r[0] + '|' + num(r[1]) + '|' + num(r[-1]) + '\\n')\n";
    const test::TempDir dir;
    const std::string py = dir.write("read.py", script);
    for (const NumberFormat format : {NumberFormat::fromDecimal('.'), NumberFormat::fromDecimal(',')}) {
        SCOPED_TRACE(format.listSeparator);
        const std::string csv = writeCsv(dir, format);
        // The single quotes keep the shell from taking a ';' separator as the end of the command.
        EXPECT_EQ(test::CommandOutput("python3 '" + py + "' '" + csv + "' '" + format.listSeparator + "'"), expectedReading());
    }
}

TEST(CsvLabels, ReadBackByBaseR)
{
    if (std::system("Rscript --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "Rscript is not installed";
    // read.csv takes the column labels' line as its header.
    const char* script = "a <- commandArgs(TRUE)\n"
                         "d <- if (a[2] == ',') read.csv(a[1], skip = 1, encoding = 'UTF-8')"
                         " else read.csv2(a[1], skip = 1, encoding = 'UTF-8')\n"
                         "stopifnot(ncol(d) == 7, is.numeric(d[[2]]), is.numeric(d[[7]]))\n"
                         "cat(sprintf('%s|%g|%g\\n', d[[1]], d[[2]], d[[7]]), sep = '')\n";
    const test::TempDir dir;
    // The script picks read.csv for ',' and read.csv2, which expects ';' with a decimal comma,
    // otherwise. Its is.numeric checks fail if a column was read as text, as happens when the
    // decimal character is misread.
    const std::string r = dir.write("read.R", script);
    for (const NumberFormat format : {NumberFormat::fromDecimal('.'), NumberFormat::fromDecimal(',')}) {
        SCOPED_TRACE(format.listSeparator);
        const std::string csv = writeCsv(dir, format);
        // The UTF-8 locale lets R print the accented labels as they are rather than as escapes.
        // Error output is merged in, so a failed stopifnot is visible in the comparison.
        EXPECT_EQ(test::CommandOutput("LC_ALL=C.UTF-8 Rscript '" + r + "' '" + csv + "' '" + format.listSeparator + "' 2>&1"),
                  expectedReading());
    }
}

TEST(CsvLabels, HeaderAndPlainLabelsKeepTheirBytes)
{
    auto out = TextWriter::toMemory();
    WriteCsvLandmarks(out, awkwardLabels(), NumberFormat::fromDecimal('.'), false, true);
    // Without full precision the numbers have five decimals. The blanks before X1 and after
    // 2.00000 are part of the expected bytes.
    EXPECT_THAT(out.str(), testing::StartsWith("1,5,6,0,\r\n, X1, Y1, X2, Y2, X3, Y3\r\n"
                                               "\"DGM,_DNPM_78-I\",1.00000,2.00000 ,"));
    // Bare, because the separator here is ',' and a semicolon splits nothing.
    EXPECT_THAT(out.str(), testing::HasSubstr("\r\na;b,7.00000,"));
    EXPECT_THAT(out.str(), testing::HasSubstr("\r\n\"say_\"\"hi\"\"\",13.00000,"));
    EXPECT_THAT(out.str(), testing::HasSubstr("\r\nplain,25.00000,"));
}

TEST(MatlabLabels, QuotesInLabelsDoubled)
{
    TdataList list;
    add2D(list, "O'Brien", {{1, 2}, {3, 4}, {5, 6}});
    add2D(list, "it's 'x'", {{1, 2}, {3, 4}, {5, 6}});
    auto out = TextWriter::toMemory();
    WriteMatlabLandmarks(out, list, false);
    // In the second label the blank becomes '_' and each quote is doubled; the three quotes at its
    // end are the doubled last one and the closing one.
    EXPECT_THAT(out.str(), testing::HasSubstr("\r\nSpecimenLabels = ['O''Brien' 'it''s_''x'''];\r\n"));
}

}  // namespace
