// The command line's delete/reorder landmarks reads an LMK input one
// specimen at a time; its files, listing, questions and messages must be
// those of the dialog's open and Create, which hold the whole file.

#include "operations/deletelandmarks.h"

#include "model/lmkcomm.h"
#include "support/operation_fixtures.h"
#include "support/run_outcome.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace marlix::ops {
namespace {

using test::FileOperationTest;
using test::ReadBytes;

// Runs the same input, output, options and answer through both ways and compares the recorded
// outcomes. Each way sets the file names again before it starts, so neither depends on what the
// other left in the state.
class DeleteLandmarksStreamTest : public FileOperationTest {
protected:
    // Open and Create of the dialog, on the whole list.
    test::RunOutcome wholeList(const std::string& input, const std::string& output,
                               const DeleteLandmarksOptions& options, bool answer)
    {
        setFiles(input, output);
        return test::RecordRun(state.files(), answer, [&](const RunContext& run, const RunFiles& files) {
            // The landmark count p found by the open is used both to build the rows and to create
            // the output, so the two cannot disagree.
            DialogInput opened = OpenDeleteLandmarks(run, files);
            // An absent keep list leaves every landmark ticked. One that is present but empty goes
            // through FromKeepList and keeps none, so the two cases must stay distinct.
            const TLandmarkRows rows = options.keep ? TLandmarkRows::FromKeepList(opened.p, *options.keep)
                                                    : TLandmarkRows(opened.p);
            return CreateDeleteLandmarks(run, files, *opened.data, rows, opened.p);
        });
    }

    // A single call does the work of both dialog steps and takes the options as they are, with no
    // row list built beforehand.
    test::RunOutcome streamed(const std::string& input, const std::string& output,
                              const DeleteLandmarksOptions& options, bool answer)
    {
        setFiles(input, output);
        return test::RecordRun(state.files(), answer, [&](const RunContext& run, const RunFiles& files) {
            return RunDeleteLandmarks(run, files, options);
        });
    }

    void expectSameAsWholeList(const std::string& input, const std::vector<DeleteLandmarksOptions>& optionSets)
    {
        // Each option set runs for three outputs and both answers, so five sets give 30
        // comparisons per input. The folder "no dir" is not created, which brings failed writes
        // into the comparison.
        for (const std::string& output : {path("out.lmk"), path("out.qmx"), path("no dir/out.lmk")}) {
            for (const auto& options : optionSets) {
                for (const bool answer : {false, true}) {
                    SCOPED_TRACE(output + " keep " +
                                 (options.keep ? testing::PrintToString(*options.keep) : "all") +
                                 (answer ? " answering Yes" : ""));
                    // The outcome is held by value, since the streamed run then uses the same
                    // output path.
                    const test::RunOutcome expected = wholeList(input, output, options, answer);
                    EXPECT_EQ(streamed(input, output, options, answer), expected);
                }
            }
        }
    }
};

TEST_F(DeleteLandmarksStreamTest, SameFilesListingAndMessagesAsTheWholeList)
{
    // 205 specimens (QMX row labels run past 200 per line) with curves,
    // images, IDs empty or with blanks, scales.
    std::string many;
    // The remainders mix the optional parts: specimen 105 divides by 7, 3 and 5 and leaves 1 on
    // division by 4, so it has curves, an image, an ID and a scale, while specimen 2 has landmarks
    // only.
    for (int k = 1; k <= 205; ++k) {
        many += "LM=4\r\n";
        // The x value is (k * i) % 97 with .125 added as text: for k = 50 and i = 2, 100 % 97
        // gives the line "3.125 -2.5".
        for (int i = 1; i <= 4; ++i)
            many += std::to_string(k * i % 97) + ".125 -" + std::to_string(i) + ".5\r\n";
        if (k % 7 == 0)
            many += "CURVES=1\r\nPOINTS=2\r\n1 1\r\n2 2\r\n";
        if (k % 3 == 0)
            many += "IMAGE=dir/img " + std::to_string(k) + ".jpg\r\n";
        // k = 9 gives the ID "id 9" and k = 5 an ID of two blanks; specimens with another
        // remainder get no ID line.
        if (k % 4 == 1)
            many += "ID=" + std::string(k % 8 == 1 ? "id " + std::to_string(k) : "  ") + "\r\n";
        if (k % 5 == 0)
            many += "SCALE=0.25\r\n";
    }
    // Three sound specimens of three landmarks each, so that a fault appended to them is met only
    // at the fourth.
    const std::string good = "LM=3\n1 2\n3 4\n5 6\nID=a\nLM=3\n7 8\n9 10\n11 12\nLM=3\n1 1\n2 2\n3 3\n";
    const struct {
        const char* name;
        std::string bytes;
    } inputs[] = {
        {"many.lmk", many},
        {"mixed_dims.lmk", "LM=3\r\n1 2\r\n3 4\r\n5 6\r\nIMAGE=a b.jpg\r\nLM3=3\r\n1 2 3\r\n4 5 6\r\n7 8 9\r\nID=x\r\n"
                           "COMMENT=c\r\nVARIABLES=v=1\r\nSCALE=0.5\r\n"},
        // Refusals met at the last specimen, and a read error after them,
        // which is the one reported.
        {"count_at_end.lmk", good + "LM=2\n1 2\n3 4\n"},
        {"count_then_bad_number.lmk", good + "LM=2\n1 2\n3 4\nLM=3\n1 2\n3 4\n5 x\n"},
        {"bad_number_at_end.lmk", good + "LM=3\n1 2\n3 4\n5 x\n"},
        {"unfinished.lmk", good + "LM=\n"},
        {"empty.lmk", "\n\n"},
        // QMX landmark data, held one row at a time too.
        {"labels.qmx", "\" labels on lines of their own\r\n1 3L 8 0\r\nA\r\nB\r\nc.jpg\r\n"
                       "1 2 3 4 5 6 7 8\r\n8 7 6 5 4 3 2 1\r\n1 1 2 2 3 3 4 4\r\n"},
        {"ends.qmx", "1 2E 12 0 DIM=3\n1 2 3 4 5 6 7 8 9 10 11 12 a\n1 2 3 4 5 6 7 8 9 10 11 13 b\n"},
        {"bad.qmx", "1 2 8 0\n1 2 3 4 5 6 7 8\n1 2 3 4 5 6 7 x\n"},
    };
    // In turn: no keep list, a reorder that drops landmark 2, an empty list that raises the
    // question, a number beyond three landmarks, and a repeat. The 4 is in range for inputs with
    // four landmarks, such as many.lmk, so there it is an ordinary deletion.
    const std::vector<DeleteLandmarksOptions> optionSets = {
        {}, {std::vector<int>{3, 1}}, {std::vector<int>{}}, {std::vector<int>{4}}, {std::vector<int>{2, 2}}};
    for (const auto& in : inputs) {
        SCOPED_TRACE(in.name);
        expectSameAsWholeList(writeFile(in.name, in.bytes), optionSets);
    }
}

TEST_F(DeleteLandmarksStreamTest, SameAsTheWholeListOnRealFiles)
{
    const std::filesystem::path folder = MARLIX_REAL_DATA_DIR;
    // Without the data folder the test is skipped rather than failed.
    if (!std::filesystem::exists(folder))
        GTEST_SKIP() << "no real data";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // The comparison is case-sensitive, so a file ending in .LMK is passed over.
        if (entry.path().extension() != ".lmk")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        // Puts landmark 3 first and drops those after the third; a file with fewer than three has
        // to fail alike in both ways.
        expectSameAsWholeList(entry.path().string(), {{std::vector<int>{3, 1, 2}}});
    }
}

TEST_F(DeleteLandmarksStreamTest, InputChangedBetweenPassesIsRefused)
{
    // A QMX output reads the input again after the checks; one that has
    // changed since would not fit the header already written.
    for (const char* now : {"LM=2\n1 2\n3 4\n", "LM=2\n1 2\n3 4\nLM=2\n1 2\n3 4\nLM=2\n1 2\n3 4\n",
                            "LM=2\n1 2\n3 4\nLM=3\n1 2\n3 4\n5 6\n"}) {
        // The input starts with two specimens of two landmarks. The replacements have one
        // specimen, three specimens, and two of which the second has three landmarks.
        SCOPED_TRACE(now);
        // An earlier output is put in place so that the last check can show a refused run leaves
        // it untouched.
        writeFile("out.qmx", "old");
        const std::string input = writeFile("in.lmk", "LM=2\n1 2\n3 4\nLM=2\n5 6\n7 8\n");
        setFiles(input, path("out.qmx"));
        // The listing callback gives the test a way into the middle of the run. This heading
        // serves as the signal for the moment between the two passes, so the test depends on both
        // its wording and its place in the sequence.
        state.Listing = [&](std::string_view line) {
            if (line == "New order of landmarks:")
                writeFile("in.lmk", now);
        };
        try {
            RunDeleteLandmarks(state.context(), state.files(), {std::vector<int>{2}});
            ADD_FAILURE() << "not refused";
        } catch (const ElmkException& e) {
            // The right side is a std::string, so the texts are compared and not pointers.
            EXPECT_EQ(e.what(), "File \"" + input + "\" changed while it was read.");
        }
        EXPECT_EQ(ReadBytes(path("out.qmx")), "old");
    }
}

}  // namespace
}  // namespace marlix::ops
