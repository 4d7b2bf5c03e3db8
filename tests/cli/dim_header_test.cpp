/*
 * Checks the global option --dim-header, which ends the header of a landmark matrix in a QMX file
 * with DIM= and the number of coordinates. One test compares headers with the option off and on,
 * another the separate matrices, where only a single specimen gets the entry. The largest test
 * reads each written file with PeerRead, a model of a strict reader, and expects either the same
 * numbers that OurReading finds or a refusal, but no wrong numbers. Rows of a table may read files
 * that earlier steps wrote, so their order matters.
 */
#include "support/cli_runner.h"
#include "support/operation_fixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "formats/qmx_reader.h"
#include "formats/text_reader.h"
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <utility>
#include <vector>

namespace marlix {
namespace {

using marlix::test::runCli;
using test::FileOperationTest;
using test::ReadBytes;

class DimHeaderOption : public FileOperationTest {};

// The first line of `text` that is not a comment: the header of its first matrix.
std::string FirstHeader(const std::string& text)
{
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        // Without a further line end, end is npos and the length is huge, but substr stops at the
        // end of the text. The last line is therefore still examined before the loop breaks.
        const std::string line = text.substr(at, end - at);
        if (!line.empty() && line.front() != '"')
            return line;
        if (end == std::string::npos)
            break;
        at = end + 2;
    }
    // This text equals no expected header, so a file without one fails the comparison visibly.
    return "(no header)";
}

TEST_F(DimHeaderOption, EndsEveryLandmarkMatrixHeaderWithDimAndLeavesSideFilesAlone)
{
    // Two specimens of four landmarks with two coordinates make 2 rows and 8 columns, the source
    // of the 2L 8L in the expected headers.
    const std::string lmk = writeFile("two.lmk", "LM=4\r\n0 0\r\n4 1\r\n8 0\r\n4 -3\r\nID=a\r\n"
                                                 "LM=4\r\n0 0\r\n4 2\r\n8 0\r\n4 -2\r\nID=b\r\n");
    const std::string lmk3 = writeFile("three_d.lmk", "LM3=3\r\n0 0 1\r\n4 1 2\r\n8 0 3\r\nID=a\r\n");
    // append is given only join/a.qmx, yet its result has two rows, because b.qmx beside it is
    // joined as well. The separate folder keeps the other QMX files of this test out of that.
    std::filesystem::create_directories(dir / "join");
    const std::string joinA = writeFile("join/a.qmx", "1 1L 6L 0\r\na\r\nX1 Y1 X2 Y2 X3 Y3\r\n1 2 3 4 5 6\r\n");
    writeFile("join/b.qmx", "1 1L 6L 0\r\nb\r\nX1 Y1 X2 Y2 X3 Y3\r\n7 8 9 10 11 12\r\n");
    const std::string curve = writeFile("curve.qmx", "1 3 1 0\r\n1\r\n2\r\n3\r\n");

    // The 3D row has DIM=3 with or without the option. In the append row DIM=2 takes the place of
    // the trailing 9999. The split-qmx row reads the app.qmx of the append row before it and must
    // stay behind it.
    const struct {
        std::vector<std::string> args;
        std::string output;
        std::string headerOff;
        std::string headerOn;
    } cases[] = {
        {{"convert", lmk, path("c.qmx")}, "c.qmx", "1 2L 8L 0", "1 2L 8L 0 DIM=2"},
        {{"convert", lmk3, path("c3.qmx")}, "c3.qmx", "1 1L 9L 0 DIM=3", "1 1L 9L 0 DIM=3"},
        {{"convert", "--separate-matrices", joinA, path("sep.qmx")}, "sep.qmx", "1 3L 2L 0", "1 3L 2L 0 DIM=2"},
        {{"delete-landmarks", "--keep", "3,2,1", lmk, path("dl.qmx")}, "dl.qmx", "1 2L 6L 0", "1 2L 6L 0 DIM=2"},
        {{"delete-specimens", "--keep", "2", lmk, path("ds.qmx")}, "ds.qmx", "1 1L 8L 0", "1 1L 8L 0 DIM=2"},
        {{"append", "--group-n", path("n.qmx"), "--group-id", path("id.qmx"), joinA, path("app.qmx")},
         "app.qmx", "1 2L 6L 0 9999", "1 2L 6L 0 DIM=2"},
        {{"split-qmx", "--sizes", "1,1", path("app.qmx"), path("split.qmx")}, "split.qmx", "1 1  6  0 ",
         "1 1  6  0 DIM=2"},
        {{"unbend", "--curve-points", curve, lmk, path("unbent.qmx")}, "unbent.qmx", "1 2L 8L 0", "1 2L 8L 0 DIM=2"},
        {{"make-pairs", "--pairs", "1:3", "--reflected", path("refl.qmx"), lmk, path("pairs.qmx")}, "refl.qmx",
         "1 2L 4L 0", "1 2L 4L 0 DIM=2"},
        // Side files: pairs, sliders, links, areas and group files are no landmark matrices.
        {{"make-pairs", "--pairs", "1:3", lmk, path("pairs.qmx")}, "pairs.qmx", "1 1 2L 0", "1 1 2L 0"},
        {{"area", lmk, path("area.qmx")}, "area.qmx", "1 2 3L 0", "1 2 3L 0"},
        {{"append", "--group-n", path("n.qmx"), joinA, path("app2.qmx")}, "n.qmx", "1 2 1 0", "1 2 1 0"},
    };
    // Both passes write to the same paths, so the second replaces the files of the first. In that
    // pass split-qmx also gets an input whose header already has DIM=2.
    for (const bool on : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE((on ? "on: " : "off: ") + c.args.front() + " " + c.output);
            std::vector<std::string> args = c.args;
            if (on)
                args.insert(args.begin(), "--dim-header");
            // Inserting at the front puts --quiet before --dim-header and both before the command,
            // where global options have to stand.
            args.insert(args.begin(), "--quiet");
            const auto r = runCli(args);
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(FirstHeader(ReadBytes(path(c.output))), on ? c.headerOn : c.headerOff);
        }
    }
}

TEST_F(DimHeaderOption, SeparateMatricesCarryItOnlyForASingleSpecimen)
{
    const std::string lmk = writeFile("two.lmk", "LM=3\r\n0 0\r\n4 1\r\n8 0\r\nLM=3\r\n0 0\r\n4 2\r\n8 0\r\n");
    const std::string qmx = path("two.qmx");
    // This run writes the two.qmx that the next one splits, so the input there already carries
    // DIM=2.
    ASSERT_EQ(runCli({"--quiet", "--dim-header", "convert", lmk, qmx}).status, 0);
    ASSERT_EQ(runCli({"--quiet", "--dim-header", "convert", "--separate-matrices", qmx, path("sep.qmx")}).status, 0);
    // With one landmark a row, each matrix is 3 by 2. If the first header said DIM=2, a reader
    // like PeerRead would take its 6 values as the whole file and silently lose specimen 2, so the
    // entry is left out. The input has no ID lines, and the specimens appear as 0 and 1.
    EXPECT_EQ(ReadBytes(path("sep.qmx")), "\" Specimen 1, ID = 0\r\n1 3L 2L 0\r\nLM1 LM2 LM3 \r\nX Y \r\n"
                                          "0.00000 0.00000 4.00000 1.00000 8.00000 0.00000 \r\n"
                                          "\" Specimen 2, ID = 1\r\n1 3L 2L 0\r\nLM1 LM2 LM3 \r\nX Y \r\n"
                                          "0.00000 0.00000 4.00000 2.00000 8.00000 0.00000 \r\n");

    const std::string one = writeFile("one.qmx", "1 1L 6L 0\r\nA\r\nX1 Y1 X2 Y2 X3 Y3\r\n0 0 4 1 8 0\r\n");
    ASSERT_EQ(runCli({"--quiet", "--dim-header", "convert", "--separate-matrices", one, path("sep1.qmx")}).status, 0);
    // Here the one matrix is the whole file, so DIM=2 with 2 columns can only mean a single
    // specimen.
    EXPECT_EQ(ReadBytes(path("sep1.qmx")), "\" Specimen 1, ID = A\r\n1 3L 2L 0 DIM=2\r\nLM1 LM2 LM3 \r\nX Y \r\n"
                                           "0.00000 0.00000 4.00000 1.00000 8.00000 0.00000 \r\n");
}

// What a reader of one matrix a file that demands DIM= makes of a QMX text:
// '"' starts a comment to the end of its line; the first line left is the
// only header, refused without DIM=; with as many columns as DIM= says, the
// whole file is one specimen of a landmark a row, otherwise each row is a
// specimen of columns / DIM landmarks. Labels announced by L are passed
// over, then the values taken; a value that is no number becomes NaN.
struct PeerReading {
    // When this is set, specimens is empty.
    bool refused = false;
    std::vector<std::vector<double>> specimens;  // each: x1 y1 (z1) x2 ...
};

PeerReading PeerRead(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        line = line.substr(0, line.find('"'));
        // getline leaves the \r of a \r\n line end in place, so it has to count as blank.
        if (line.find_first_not_of(" \t\r") != std::string::npos)
            lines.push_back(line);
    }
    PeerReading r;
    // Refusal is the starting state and is cleared only after all checks, so each early return
    // means refused.
    r.refused = true;
    if (lines.empty())
        return r;
    std::vector<std::string> header;
    std::istringstream h(lines[0]);
    for (std::string f; h >> f;)
        header.push_back(f);
    int dim = 0;
    // The length test makes sure that something follows the equals sign before stoi sees it. If
    // there are several entries, the last one counts.
    for (const std::string& f : header)
        if (f.size() > 4 && (f.substr(0, 4) == "DIM=" || f.substr(0, 4) == "dim="))
            dim = std::stoi(f.substr(4));
    if (dim == 0 || header.size() < 4)
        return r;
    const auto labelled = [](const std::string& f) { return f.back() == 'L' || f.back() == 'l'; };
    // stoi stops at the first character that is no digit, so 2L gives 2 rows.
    const int rows = std::stoi(header[1]);
    const int cols = std::stoi(header[2]);
    std::vector<std::string> tokens;
    // The rest of the file becomes one run of tokens, so it makes no difference where the writer
    // breaks its lines.
    for (std::size_t k = 1; k < lines.size(); ++k) {
        std::istringstream t(lines[k]);
        for (std::string f; t >> f;)
            tokens.push_back(f);
    }
    // For 2L 8L the values start after 2 + 8 = 10 label tokens, and 16 values follow. Each label
    // must be a single token without blanks for this to hold.
    std::size_t at = (labelled(header[1]) ? rows : 0) + (labelled(header[2]) ? cols : 0);
    const std::size_t count = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    if (tokens.size() < at + count || cols % dim != 0)
        return r;
    std::vector<double> values;
    for (std::size_t k = 0; k < count; ++k, ++at) {
        // Tokens from >> are not empty, so end pointing at the terminator means that the whole
        // token was a number. Something like 1x leaves end on the x and becomes NaN.
        char* end = nullptr;
        const double v = std::strtod(tokens[at].c_str(), &end);
        values.push_back(*end == '\0' ? v : std::nan(""));
    }
    r.refused = false;
    // With DIM=2, a 2 by 8 matrix gives steps of 8 and so two specimens, while a 4 by 2 matrix
    // gives one step of all 8 values and so one specimen.
    const std::size_t perSpecimen = cols == dim ? count : static_cast<std::size_t>(cols);
    for (std::size_t k = 0; k < count; k += perSpecimen)
        r.specimens.emplace_back(values.begin() + static_cast<long>(k),
                                 values.begin() + static_cast<long>(k + perSpecimen));
    return r;
}

// The rows of the (first) matrix of a file as our reader reads them.
std::vector<std::vector<double>> OurReading(const std::string& fileName)
{
    TextReader file(fileName);
    QmxMatrix m;
    ReadQmxMatrix(file, NumberFormat{}, m);
    std::vector<std::vector<double>> rows;
    // The cells count from 1 and are converted from text here. Each row of the result is one
    // specimen only if the file has a specimen a row, which is why separate matrices are compared
    // with their input instead.
    for (std::size_t r = 1; r <= m.cells.nRows(); ++r) {
        rows.emplace_back();
        for (std::size_t c = 1; c <= m.cells.nCols(); ++c)
            rows.back().push_back(std::strtod(std::string(m.cells(r, c)).c_str(), nullptr));
    }
    return rows;
}

TEST_F(DimHeaderOption, NoFormIsReadWrongByReadersThatDemandDim)
{
    const std::string lmk2 = writeFile("two.lmk", "LM=4\r\n0 0\r\n4 1\r\n8 0\r\n4 -3\r\nID=a\r\n"
                                                  "LM=4\r\n0 0\r\n4 2\r\n8 0\r\n4 -2\r\nID=b\r\n"
                                                  "LM=4\r\n1 0\r\n5 2\r\n9 0\r\n5 -2\r\nID=c\r\n");
    const std::string lmk1 = writeFile("one.lmk", "LM=4\r\n0 0\r\n4 1\r\n8 0\r\n4 -3\r\nID=a\r\n");
    const std::string lmk3 = writeFile("three_d.lmk", "LM3=3\r\n0 0 1\r\n4 1 2\r\n8 0 3\r\nID=a\r\n"
                                                      "LM3=3\r\n1 0 1\r\n5 1 2\r\n9 0 3\r\nID=b\r\n");
    const std::string lmk31 = writeFile("three_d_one.lmk", "LM3=3\r\n0 0 1\r\n4 1 2\r\n8 0 3\r\nID=a\r\n");
    // One 3D landmark for each specimen makes 3 columns, equal to the dimension. With DIM=3 a
    // strict reader would take the two rows as two landmarks of one specimen, so this file has to
    // be refused.
    const std::string single = writeFile("single.lmk", "LM3=1\r\n0 0 1\r\nID=a\r\nLM3=1\r\n4 1 2\r\nID=b\r\n");
    // 25 landmarks give rows of 50 values, which tries the reading of long label and value lists.
    std::string wide = "LM=25\r\n";
    for (int i = 0; i < 25; ++i)
        wide += std::to_string(i) + " " + std::to_string(2 * i) + "\r\n";
    const std::string lmkWide = writeFile("wide.lmk", wide + "ID=w1\r\n" + wide + "ID=w2\r\n");
    const std::string curve = writeFile("curve.qmx", "1 3 1 0\r\n1\r\n2\r\n3\r\n");
    std::filesystem::create_directories(dir / "join");
    const std::string joinA = writeFile("join/a.qmx", "1 1L 6L 0\r\na\r\nX1 Y1 X2 Y2 X3 Y3\r\n1 2 3 4 5 6\r\n");
    writeFile("join/b.qmx", "1 1L 6L 0\r\nb\r\nX1 Y1 X2 Y2 X3 Y3\r\n7 8 9 10 11 12\r\n");
    // QMX inputs for the separate matrices: the one-matrix forms, written without the setting.
    for (const auto& [in, out] : {std::pair{lmk2, "in2.qmx"}, std::pair{lmk1, "in1.qmx"}, std::pair{lmk3, "in3.qmx"},
                                  std::pair{lmk31, "in31.qmx"}, std::pair{lmkWide, "inwide.qmx"}})
        ASSERT_EQ(runCli({"--quiet", "convert", "--labels", "id", in, path(out)}).status, 0);

    enum Verdict { Right, Refused };
    // Refused is expected where DIM= would mislead: several matrices in one file, or as many
    // columns as dimensions with several specimens. Splitting three specimens as 2,1 gives two
    // matrices and is refused, while 3 gives one and is read. The truth of a refused row is not
    // opened, so it may be empty.
    const struct {
        std::vector<std::string> args;
        std::string output;
        std::string truth;  // a one-matrix file holding the specimens written
        Verdict verdict;
    } cases[] = {
        {{"convert", lmk2, path("c2.qmx")}, "c2.qmx", "c2.qmx", Right},
        {{"convert", lmk1, path("c1.qmx")}, "c1.qmx", "c1.qmx", Right},
        {{"convert", lmk3, path("c3.qmx")}, "c3.qmx", "c3.qmx", Right},
        {{"convert", lmk31, path("c31.qmx")}, "c31.qmx", "c31.qmx", Right},
        {{"convert", lmkWide, path("cw.qmx")}, "cw.qmx", "cw.qmx", Right},
        {{"convert", single, path("single.qmx")}, "single.qmx", "", Refused},
        {{"convert", "--separate-matrices", path("in2.qmx"), path("s2.qmx")}, "s2.qmx", "in2.qmx", Refused},
        {{"convert", "--separate-matrices", path("in1.qmx"), path("s1.qmx")}, "s1.qmx", "in1.qmx", Right},
        {{"convert", "--separate-matrices", "--one-per-line", path("in3.qmx"), path("s3.qmx")}, "s3.qmx", "in3.qmx",
         Refused},
        {{"convert", "--separate-matrices", "--one-per-line", path("in31.qmx"), path("s31.qmx")}, "s31.qmx",
         "in31.qmx", Right},
        {{"convert", "--separate-matrices", path("inwide.qmx"), path("sw.qmx")}, "sw.qmx", "inwide.qmx", Refused},
        {{"delete-landmarks", "--keep", "3,2,1", lmk2, path("dl.qmx")}, "dl.qmx", "dl.qmx", Right},
        {{"delete-landmarks", "--keep", "3,2,1", lmk31, path("dl3.qmx")}, "dl3.qmx", "dl3.qmx", Right},
        {{"unbend", "--curve-points", curve, lmk2, path("unbent.qmx")}, "unbent.qmx", "unbent.qmx", Right},
        {{"append", "--group-n", path("n.qmx"), joinA, path("app.qmx")}, "app.qmx", "app.qmx", Right},
        {{"make-pairs", "--pairs", "1:3", "--reflected", path("refl.qmx"), lmk2, path("pairs.qmx")}, "refl.qmx",
         "refl.qmx", Right},
        {{"split-qmx", "--sizes", "2,1", path("in2.qmx"), path("split.qmx")}, "split.qmx", "", Refused},
        {{"split-qmx", "--sizes", "3", path("in2.qmx"), path("split3.qmx")}, "split3.qmx", "in2.qmx", Right},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.output);
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), {"--quiet", "--dim-header"});
        const auto run = runCli(args);
        ASSERT_EQ(run.status, 0) << run.err;
        const PeerReading peer = PeerRead(ReadBytes(path(c.output)));
        // A wrong verdict stops the whole test and prints the written file. Without this stop, the
        // size checks below would work on an empty reading.
        ASSERT_EQ(peer.refused, c.verdict == Refused) << ReadBytes(path(c.output));
        if (peer.refused)
            continue;
        const auto truth = OurReading(path(c.truth));
        ASSERT_EQ(peer.specimens.size(), truth.size());
        for (std::size_t k = 0; k < truth.size(); ++k) {
            ASSERT_EQ(peer.specimens[k].size(), truth[k].size());
            // The slack of 1e-5 allows for decimal rounding. A NaN from PeerRead fails here too,
            // since no comparison with NaN holds.
            for (std::size_t v = 0; v < truth[k].size(); ++v)
                EXPECT_NEAR(peer.specimens[k][v], truth[k][v], 1e-5) << "specimen " << k << ", value " << v;
        }
    }
}

TEST_F(DimHeaderOption, IsAGlobalOptionBeforeTheCommand)
{
    const std::string lmk = writeFile("two.lmk", "LM=3\r\n0 0\r\n4 1\r\n8 0\r\n");
    EXPECT_THAT(runCli({"--help"}).out, ::testing::HasSubstr("--dim-header"));
    // After the command name the option is unknown to convert, which makes it a usage error with
    // status 2.
    EXPECT_EQ(runCli({"convert", "--dim-header", lmk, path("c.qmx")}).status, 2);
}

}  // namespace
}  // namespace marlix
