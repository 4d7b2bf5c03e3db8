/*
 * Checks how a landmark file's name decides the way it is read, and what a caller gets when
 * reading fails. Small LMK and QMX texts are written to a temporary directory under various names
 * and loaded through LoadLandmarkFile, so the extension alone makes the difference. A table of
 * names then fixes the rule for FileKindOf. The last test sends real LMK files out as QMX and back
 * and compares the coordinates; it is skipped where the real data directory is absent.
 */
#include "formats/file_kind.h"
#include "formats/landmark_file.h"

#include "formats/qmx_writer.h"
#include "model/lmkcomm.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

using namespace marlix;
using testing::ThrowsMessage;

namespace {

const NumberFormat point = NumberFormat::fromDecimal('.');

// Writes `bytes` to `name` in `dir` and returns its full name.
std::filesystem::path put(const test::TempDir& dir, const std::string& name, const std::string& bytes)
{
    // The path is returned so that a test can write a file and load it in one expression.
    const auto p = dir.path() / name;
    test::WriteBytes(p, bytes);
    return p;
}

// Both texts hold one specimen of three landmarks in two dimensions, with the same coordinates and
// the ID "first".
const std::string lmkText = "LM=3\r\n1 2\r\n3 4\r\n5 6\r\nID=first\r\n";
const std::string qmxText = "1 1L 6 0\r\nfirst\r\n1 2 3 4 5 6\r\n";

}  // namespace

TEST(LoadLandmarkFile, ChoosesTheReaderByExtension)
{
    test::TempDir dir;
    for (const char* name : {"a.lmk", "b.LMK", "c.Lmk"}) {
        SCOPED_TRACE(name);
        const auto list = LoadLandmarkFile(put(dir, name, lmkText), point);
        ASSERT_EQ(list->Count(), 1);
        // The LMK reader leaves a blank after the ID and the QMX reader does not, so the ID also
        // shows which of the two ran.
        EXPECT_EQ((*list)[0].ID(), "first ");
    }
    // Names other than .lmk go to the QMX reader, .txt included. "lmk" has no dot and so no
    // extension, and in "d.lmk.qmx" the last extension decides.
    for (const char* name : {"a.qmx", "b.QMX", "c.txt", "lmk", "d.lmk.qmx"}) {
        SCOPED_TRACE(name);
        const auto list = LoadLandmarkFile(put(dir, name, qmxText), point);
        ASSERT_EQ(list->Count(), 1);
        EXPECT_EQ((*list)[0].ID(), "first");
        // Landmarks count from 1: the six values of the row pair up as 1 2, 3 4 and 5 6, and the
        // third pair is landmark 3.
        EXPECT_EQ((*list)[0].GetXY(3), (Tcoords{5, 6}));
    }
    // The content does not override the name: LMK text under a .qmx name reaches the QMX reader,
    // which refuses it with a hint.
    EXPECT_THAT([&] { LoadLandmarkFile(put(dir, "lmk.qmx", lmkText), point); },
                ThrowsMessage<ElmkException>(testing::StrEq("Wrong format, perhaps this is a lmk file?")));
    EXPECT_TRUE(IsLmkFileName("x.LmK"));
    EXPECT_FALSE(IsLmkFileName("x.lmkx"));
    EXPECT_FALSE(IsLmkFileName("lmk"));
}

TEST(FileKindOf, TheLastExtensionInAnyCaseDecides)
{
    struct Case {
        std::string_view name;
        FileKind kind;
    };
    // Only what follows the last dot of the last path component counts. Both "/" and "\\" end a
    // directory, so "d.lmk/x" and "d.lmk\\x" have no extension, and "x.lmk/" has no file name
    // left. A name that is nothing but an extension, ".LMK", still counts, while a blank after the
    // dot does not match.
    const Case cases[] = {
        {"a.lmk", FileKind::Lmk},          {"/d/A.LmK", FileKind::Lmk},       {".LMK", FileKind::Lmk},
        {"x.qmx", FileKind::Qmx},          {"x.QMX", FileKind::Qmx},          {"x.csv", FileKind::Csv},
        {"x.Csv", FileKind::Csv},          {"x.m", FileKind::Matlab},         {"C:\\d\\x.M", FileKind::Matlab},
        {"x.lmk.qmx", FileKind::Qmx},      {"x.qmx.lmk", FileKind::Lmk},      {"x.lmkx", FileKind::Other},
        {"x.mm", FileKind::Other},         {"x.txt", FileKind::Other},        {"lmk", FileKind::Other},
        {"x.", FileKind::Other},           {"", FileKind::Other},             {"d.lmk/x", FileKind::Other},
        {"d.lmk\\x", FileKind::Other},     {"x.lmk/", FileKind::Other},       {"x. lmk", FileKind::Other},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileKindOf(c.name), c.kind) << c.name;
}

TEST(LoadLandmarkFile, ReaderThatGivesUpNamesTheFile)
{
    test::TempDir dir;
    // An empty count makes the LMK reader give up. The message must name the file, or a user
    // loading several could not tell which one failed.
    const auto path = put(dir, "stops.lmk", "LM=\r\n");
    EXPECT_THAT([&] { LoadLandmarkFile(path, point); },
                ThrowsMessage<ElmkException>(testing::HasSubstr(path.string())));
    // Both readers must report a missing file in the same words, so the whole message is compared
    // here.
    for (const char* name : {"missing.qmx", "missing.lmk"}) {
        const auto missing = dir.path() / name;
        EXPECT_THAT([&] { LoadLandmarkFile(missing, point); },
                    ThrowsMessage<ElmkException>("File not found,bad name? (" + missing.string() + ")"));
    }
}

TEST(LoadLandmarkFile, RealFilesSurviveAQmxRoundTrip)
{
    // Every real LMK file whose specimens share one shape goes out as QMX and
    // comes back with the same specimens, coordinates to six significant digits.
    const std::filesystem::path realDir(MARLIX_REAL_DATA_DIR);
    if (!std::filesystem::is_directory(realDir))
        GTEST_SKIP() << "no real data";
    test::TempDir dir;
    // Counts the files really compared. Files are left out for several reasons below, and without
    // the check at the end the test could pass having compared none.
    int tried = 0;
    for (const auto& entry : std::filesystem::directory_iterator(realDir)) {
        if (!IsLmkFileName(entry.path()))
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::unique_ptr<TdataList> lmk;
        try {
            lmk = LoadLandmarkFile(entry.path(), point);
        } catch (const MarlixError&) {
            continue;  // the LMK reader's business
        }
        const auto qmxPath = dir.path() / (entry.path().stem().string() + ".qmx");
        try {
            WriteDataFile(qmxPath, *lmk, point);
        } catch (const ElmkException&) {
            // A refused write must not leave a file behind, not even an empty one.
            EXPECT_FALSE(std::filesystem::exists(qmxPath));
            continue;  // mixed shapes or no landmarks
        }
        // Count() has to be tested first, since the first specimen is looked at next. Specimens of
        // fewer than three landmarks are written but not compared.
        if (lmk->Count() == 0 || (*lmk)[0].nLM() < 3)
            continue;
        ++tried;
        const auto qmx = LoadLandmarkFile(qmxPath, point);
        ASSERT_EQ(qmx->Count(), lmk->Count());
        for (int k = 0; k < lmk->Count(); ++k) {
            const TSpecimen& a = (*lmk)[k];
            const TSpecimen& b = (*qmx)[k];
            ASSERT_EQ(b.nLM(), a.nLM());
            ASSERT_EQ(b.nDims(), a.nDims());
            // The QMX file holds coordinates already multiplied by the scale, so the original is
            // scaled before comparing. A scale of 0 stands for none and must not wipe out the
            // values.
            const double s = a.scale() == 0 ? 1 : a.scale();
            for (int i = 1; i <= a.nLM(); ++i)
                for (int j = 1; j <= a.nDims(); ++j) {
                    const double expected = a.getXY3(i, j) * s;
                    // Rounding to six significant digits moves a value by at most 5e-6 of its
                    // size; the extra 0.01 leaves room for floating-point error. For example,
                    // 1234.567 is written as 1234.57, off by 0.003, where about 0.0062 is allowed.
                    // Below 1 the tolerance stays at 5.01e-6.
                    const double tol = 5.01e-6 * std::max(1.0, std::fabs(expected));
                    ASSERT_NEAR(b.getXY3(i, j), expected, tol) << "specimen " << k << " landmark " << i;
                }
        }
    }
    EXPECT_GT(tried, 5);
}
