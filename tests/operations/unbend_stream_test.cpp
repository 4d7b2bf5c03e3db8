// The command line's unbend reads an LMK input one specimen at a time; its
// files, listing and messages must be those of the dialog's steps, which
// hold the whole file.

#include "operations/UnbendSpecimens.h"

#include "model/lmkcomm.h"
#include "support/operation_fixtures.h"
#include "support/run_outcome.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace marlix::ops {
namespace {

using test::FileOperationTest;
using test::ReadBytes;

class UnbendStreamTest : public FileOperationTest {
protected:
    // The dialog's steps, on the whole list.
    test::RunOutcome wholeList(const std::string& input, const std::string& output, const UnbendOptions& options)
    {
        setFiles(input, output);
        return test::RecordRun(state.files(), false, [&](const RunContext& run, const RunFiles& files) {
            OpenedUnbend opened = OpenUnbendSpecimens(run, files);
            ReadCurvePointsFile(run, opened.data, options.curvePointsFile);
            TdataList unbent;
            if (ComputeUnbent(run, *opened.specimens, opened.data, unbent, options.method, options.restoreSize) < 0.9)
                run.platform.showError("At least one specimen has a bad fit (R\u00b2<0.9)");
            CreateUnbendSpecimens(run, files, unbent, options.restoreSize);
        });
    }

    test::RunOutcome streamed(const std::string& input, const std::string& output, const UnbendOptions& options)
    {
        setFiles(input, output);
        return test::RecordRun(state.files(), false, [&](const RunContext& run, const RunFiles& files) {
            RunUnbendSpecimens(run, files, options);
        });
    }

    std::string curvePoints(const std::string& name, std::initializer_list<int> points)
    {
        std::string text = "\" curve points\n1 " + std::to_string(points.size()) + " 1 0\n";
        for (int p : points)
            text += std::to_string(p) + "\n";
        return writeFile(name, text);
    }
};

/// Specimen k of a bent row of ten landmarks: a parabola with noise, so
/// that each specimen has its own fit.
std::string BentSpecimen(int k)
{
    std::string text = "LM=10\n";
    for (int i = 0; i < 10; ++i) {
        const double x = 3 * i + k % 5;
        const double y = 0.1 * (k % 7 + 1) * (i - 4.5) * (i - 4.5) + std::sin(k * 10 + i);
        text += std::to_string(x) + " " + std::to_string(y) + "\n";
    }
    if (k % 3 == 0)
        text += "ID=" + std::string(k % 2 ? "s " + std::to_string(k) : "  ") + "\n";
    if (k % 4 == 0)
        text += "SCALE=0.5\nCURVES=1\nPOINTS=2\n1 1\n2 2\n";
    return text;
}

/// The landmarks of BentSpecimen(1..count) as rows of a QMX matrix, the
/// labels at the ends of the rows or, with `ownLines`, on lines of their own.
std::string BentQmx(int count, bool ownLines)
{
    std::string labels;
    std::string rows;
    for (int k = 1; k <= count; ++k) {
        std::string row;
        for (int i = 0; i < 10; ++i) {
            const double x = 3 * i + k % 5;
            const double y = 0.1 * (k % 7 + 1) * (i - 4.5) * (i - 4.5) + std::sin(k * 10 + i);
            row += std::to_string(x) + " " + std::to_string(y) + " ";
        }
        const std::string label = k % 3 == 0 ? "img" + std::to_string(k) + ".jpg" : "s" + std::to_string(k);
        labels += label + "\n";
        rows += ownLines ? row + "\n" : row + label + "\n";
    }
    const std::string header = "1 " + std::to_string(count) + (ownLines ? "L" : "E") + " 20 0\n";
    return header + (ownLines ? labels : "") + rows;
}

TEST_F(UnbendStreamTest, SameFilesListingAndMessagesAsTheWholeList)
{
    // 25 specimens: QMX row labels wrap after 20.
    std::string bent;
    for (int k = 1; k <= 25; ++k)
        bent += BentSpecimen(k);
    const std::string straight = "LM=10\n0 0\n1 0\n2 0\n3 0\n4 0\n5 0\n6 0\n7 0\n8 0\n9 1\n";
    const struct {
        const char* name;
        std::string bytes;
    } inputs[] = {
        {"bent.lmk", bent},
        {"zigzag.lmk", "LM=10\n0 0\n1 1\n2 -1\n3 1\n4 -1\n5 1\n6 -1\n7 1\n8 0\n2 3\nID=Z\n" + bent},
        {"straight.lmk", straight + straight},
        // Refusals met at a later specimen, and a read error after them,
        // which is the one reported.
        {"count_at_end.lmk", bent + "LM=3\n1 2\n3 4\n5 6\n"},
        {"zero_baseline.lmk", bent + "LM=10\n1 1\n1 1\n1 1\n1 1\n1 1\n1 1\n1 1\n1 1\n1 1\n1 1\n" + bent},
        {"count_then_bad_number.lmk", bent + "LM=3\n1 2\n3 4\n5 6\n" + "LM=1\n1 x\n"},
        {"bad_number_at_end.lmk", bent + "LM=1\n1 x\n"},
        {"three_d.lmk", "LM3=2\n1 2 3\n4 5 6\n" + bent},
        // Many batches of the threads that unbend, refused late in the file.
        {"many.lmk", [&] {
             std::string many;
             for (int k = 0; k < 30; ++k)
                 many += bent;
             return many + "LM=10\n1 1\n1 1\n1 1\n1 1\n1 1\n1 1\n1 1\n1 1\n1 1\n1 1\n" + bent;
         }()},
        {"many_then_bad_number.lmk", [&] {
             std::string many;
             for (int k = 0; k < 30; ++k)
                 many += bent;
             return many + "LM=1\n1 x\n";
         }()},
        {"empty.lmk", "\n"},
        // QMX landmark data, held one row at a time too.
        {"ends.qmx", BentQmx(25, false)},
        {"lines.qmx", BentQmx(7, true)},
        {"three_d.qmx", "1 2 9 0 DIM=3\n1 2 3 4 5 6 7 8 9\n9 8 7 6 5 4 3 2 1\n"},
        {"bad.qmx", "1 2 6 0\n1 2 3 4 5 6\n1 2 3 4 5 x\n"},
    };
    const UnbendOptions optionSets[] = {
        {curvePoints("odd.qmx", {1, 3, 5, 7, 9}), UnbendMethod::Quadratic, false},
        {curvePoints("odd.qmx", {1, 3, 5, 7, 9}), UnbendMethod::Cubic, true},
        {curvePoints("three.qmx", {2, 4, 9}), UnbendMethod::Quadratic, true},
        {curvePoints("three.qmx", {2, 4, 9}), UnbendMethod::Cubic, false},
        {curvePoints("all.qmx", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), UnbendMethod::Quadratic, false},
    };
    for (const auto& in : inputs) {
        const std::string input = writeFile(in.name, in.bytes);
        for (const std::string& output : {path("out.lmk"), path("out.qmx"), path("out.txt"), path("no dir/out.lmk")}) {
            for (const UnbendOptions& options : optionSets) {
                SCOPED_TRACE(std::string(in.name) + " to " + output +
                             (options.method == UnbendMethod::Cubic ? " cubic" : " quadratic") +
                             (options.restoreSize ? " restoring size" : ""));
                const test::RunOutcome expected = wholeList(input, output, options);
                EXPECT_EQ(streamed(input, output, options), expected);
            }
        }
    }
}

TEST_F(UnbendStreamTest, FilesChangedBetweenReadingsAreRefused)
{
    // A QMX output reads the input again once it has been checked and the
    // curve points read; an LMK output reads the curve points ahead and
    // again where they are listed. A file that has changed in between would
    // not fit what was written.
    const std::string curve = curvePoints("curve.qmx", {1, 3, 5, 7, 9});
    const struct {
        const char* output;
        const char* when;
        std::string file;
        std::string now;
    } cases[] = {
        {"out.qmx", "Quadratic fitting", "in.lmk", BentSpecimen(1)},
        {"out.qmx", "Quadratic fitting", "in.lmk", BentSpecimen(1) + BentSpecimen(2) + BentSpecimen(3)},
        {"out.lmk", "Curve points file: ", "curve.qmx", "\" curve points\n1 3 1 0\n1\n5\n9\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.output) + " " + c.now);
        writeFile(c.output, "old");
        writeFile("curve.qmx", ReadBytes(curve));
        const std::string input = writeFile("in.lmk", BentSpecimen(1) + BentSpecimen(2));
        setFiles(input, path(c.output));
        state.Listing = [&](std::string_view line) {
            if (line.starts_with(c.when))
                writeFile(c.file, c.now);
        };
        UnbendOptions options;
        options.curvePointsFile = curve;
        try {
            RunUnbendSpecimens(state.context(), state.files(), options);
            ADD_FAILURE() << "not refused";
        } catch (const ElmkException& e) {
            EXPECT_EQ(e.what(), "File \"" + path(c.file) + "\" changed while it was read.");
        }
        EXPECT_EQ(ReadBytes(path(c.output)), "old");
    }
}

}  // namespace
}  // namespace marlix::ops
