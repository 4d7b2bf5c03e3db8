// The R and Python readers of the manual's page on R and Python, run on a
// QMX file as Append writes it: labels with blanks or quotation marks in
// double quotation marks, each inner one doubled.

#include "support/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const std::filesystem::path examples =
    std::filesystem::path(MARLIX_TEST_DATA_DIR).parent_path().parent_path() / "docs" / "manual" / "examples";

constexpr const char* quotedLabels = "\" joined\r\n1 3L 4L 0\r\n \"a \"\"q\"\" b\"\r\n \"x y\" plain\r\n"
                                     "X1 Y1 X2 Y2 \r\n1 2 3 4 \r\n5 6 7 8 \r\n9 10 11 12 \r\n";

// Each row's label and its first and last value.
constexpr const char* expected = "a \"q\" b|1|4\nx y|5|8\nplain|9|12\n";

TEST(ManualReaders, PythonReadsQuotedLabelsWithDoubledQuotes)
{
#ifdef _WIN32
    GTEST_SKIP() << "runs python3 through a POSIX shell";
#endif
    const marlix::test::TempDir dir;
    const std::string qmx = dir.write("joined.qmx", quotedLabels);
    const std::string py = dir.write("run.py", "import sys\n"
                                               "sys.path.insert(0, sys.argv[1])\n"
                                               "from marlix_files import read_qmx\n"
                                               "labels, _, values, _ = read_qmx(sys.argv[2])\n"
                                               "for l, v in zip(labels, values):\n"
                                               "    print(f'{l}|{v[0]:g}|{v[-1]:g}')\n");
    EXPECT_EQ(marlix::test::CommandOutput("python3 '" + py + "' '" + examples.string() + "' '" + qmx + "'"), expected);
}

TEST(ManualReaders, RReadsQuotedLabelsWithDoubledQuotes)
{
    if (std::system("Rscript --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "Rscript is not installed";
    const marlix::test::TempDir dir;
    const std::string qmx = dir.write("joined.qmx", quotedLabels);
    // The functions of the script, without its run over a folder.
    const std::string r =
        dir.write("run.R", "a <- commandArgs(TRUE)\n"
                           "src <- readLines(a[1])\n"
                           "eval(parse(text = src[seq_len(grep('^args <- commandArgs', src) - 1)]))\n"
                           "m <- read_qmx(a[2])$values\n"
                           "cat(sprintf('%s|%g|%g\\n', rownames(m), m[, 1], m[, ncol(m)]), sep = '')\n");
    EXPECT_EQ(marlix::test::CommandOutput("LC_ALL=C.UTF-8 Rscript '" + r + "' '" + (examples / "marlix_files.R").string() + "' '" + qmx +
                     "' 2>&1"),
              expected);
}

}  // namespace
