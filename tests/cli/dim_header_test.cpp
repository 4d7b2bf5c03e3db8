#include "support/cli_runner.h"
#include "support/operation_fixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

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
        const std::string line = text.substr(at, end - at);
        if (!line.empty() && line.front() != '"')
            return line;
        if (end == std::string::npos)
            break;
        at = end + 2;
    }
    return "(no header)";
}

TEST_F(DimHeaderOption, EndsEveryLandmarkMatrixHeaderWithDimAndLeavesSideFilesAlone)
{
    const std::string lmk = writeFile("two.lmk", "LM=4\r\n0 0\r\n4 1\r\n8 0\r\n4 -3\r\nID=a\r\n"
                                                 "LM=4\r\n0 0\r\n4 2\r\n8 0\r\n4 -2\r\nID=b\r\n");
    const std::string lmk3 = writeFile("three_d.lmk", "LM3=3\r\n0 0 1\r\n4 1 2\r\n8 0 3\r\nID=a\r\n");
    std::filesystem::create_directories(dir / "join");
    const std::string joinA = writeFile("join/a.qmx", "1 1L 6L 0\r\na\r\nX1 Y1 X2 Y2 X3 Y3\r\n1 2 3 4 5 6\r\n");
    writeFile("join/b.qmx", "1 1L 6L 0\r\nb\r\nX1 Y1 X2 Y2 X3 Y3\r\n7 8 9 10 11 12\r\n");
    const std::string curve = writeFile("curve.qmx", "1 3 1 0\r\n1\r\n2\r\n3\r\n");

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
    for (const bool on : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE((on ? "on: " : "off: ") + c.args.front() + " " + c.output);
            std::vector<std::string> args = c.args;
            if (on)
                args.insert(args.begin(), "--dim-header");
            args.insert(args.begin(), "--quiet");
            const auto r = runCli(args);
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(FirstHeader(ReadBytes(path(c.output))), on ? c.headerOn : c.headerOff);
        }
    }
}

TEST_F(DimHeaderOption, EverySmallMatrixOfASeparateExportCarriesIt)
{
    const std::string lmk = writeFile("two.lmk", "LM=3\r\n0 0\r\n4 1\r\n8 0\r\nLM=3\r\n0 0\r\n4 2\r\n8 0\r\n");
    const std::string qmx = path("two.qmx");
    ASSERT_EQ(runCli({"--quiet", "--dim-header", "convert", lmk, qmx}).status, 0);
    ASSERT_EQ(runCli({"--quiet", "--dim-header", "convert", "--separate-matrices", qmx, path("sep.qmx")}).status, 0);
    const std::string out = ReadBytes(path("sep.qmx"));
    EXPECT_EQ(out, "\" Specimen 1, ID = 0\r\n1 3L 2L 0 DIM=2\r\nLM1 LM2 LM3 \r\nX Y \r\n"
                   "0.00000 0.00000 4.00000 1.00000 8.00000 0.00000 \r\n"
                   "\" Specimen 2, ID = 1\r\n1 3L 2L 0 DIM=2\r\nLM1 LM2 LM3 \r\nX Y \r\n"
                   "0.00000 0.00000 4.00000 2.00000 8.00000 0.00000 \r\n");
}

TEST_F(DimHeaderOption, IsAGlobalOptionBeforeTheCommand)
{
    const std::string lmk = writeFile("two.lmk", "LM=3\r\n0 0\r\n4 1\r\n8 0\r\n");
    EXPECT_THAT(runCli({"--help"}).out, ::testing::HasSubstr("--dim-header"));
    EXPECT_EQ(runCli({"convert", "--dim-header", lmk, path("c.qmx")}).status, 2);
}

}  // namespace
}  // namespace marlix
