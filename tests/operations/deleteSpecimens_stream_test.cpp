// Delete/reorder specimens from an LMK file to an LMK file reads the kept
// specimens again instead of holding the input; the file and the listing
// must be those of the whole list.

#include "operations/deleteSpecimens.h"

#include "support/operation_fixtures.h"
#include "model/lmkcnst.h"
#include "model/specimen.h"
#include "operations/specimen_index.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace marlix::test;
using marlix::ops::CreateDeleteSpecimens;
using marlix::ops::DeleteSpecimensOptions;
using marlix::ops::IndexDeleteSpecimens;
using marlix::ops::OpenDeleteSpecimens;
using marlix::ops::RowsFromKeepList;

// Specimens without IDs (default IDs are positions), 3D, curves, outlines,
// blank lines and CR line ends.
constexpr const char* Mixed =
    "LM=2\r\n1 2\r\n3 4\r\nIMAGE=a b.jpg\r\nVARIABLES=  sex=1\r\n\r\n\r\n"
    "LM3=2\n1 2 3\n4 5 6\nID=x\nCOMMENT=c\nSCALE=0.5\n"
    "  LM=1\r1.5 2.5\rCURVES=1\rPOINTS=2\r1 1\r2 2\r"
    "LM=0\nOUTLINES=2\nPOINTS=2\n10 20\n30 40\nCHAIN=5\n3 4\n01234\n"
    "LM=1\n9 10\n";

// Runs the same deletion by two routes, one holding all specimens and one using an index into the
// input, and compares what they produce.
class DeleteSpecimensStream : public testing::Test {
protected:
    marlix::RunFiles filesFor(const std::string& output)
    {
        marlix::MarlixState state;
        SetNames(state, input, dir.file(output));
        return state.files();
    }

    TempDir dir;
    // Built from dir, which must therefore be declared first; run likewise needs platform and
    // recorder above it.
    std::string input = dir.file("in.lmk");
    RecordingPlatform platform;
    marlix::ListingRecorder recorder;
    marlix::RunContext run{.platform = platform, .listing = recorder.sink()};
};

TEST_F(DeleteSpecimensStream, SameFileAndListingAsTheWholeList)
{
    WriteBytes(input, Mixed);
    // Positions count from 1 and give both the choice and the output order: {5, 1, 3} drops 2 and
    // 4 and writes the fifth specimen first. The empty list keeps none. Mixed holds five
    // specimens, hence the 5 passed to RowsFromKeepList.
    const std::vector<int> keeps[] = {{5, 1, 3}, {2, 4}, {}, {1, 2, 3, 4, 5}, {4, 3, 2, 1, 5}};
    for (const auto& keep : keeps) {
        SCOPED_TRACE(testing::PrintToString(keep));
        const marlix::RunFiles whole = filesFor("whole.lmk");
        auto opened = OpenDeleteSpecimens(run, whole);
        CreateDeleteSpecimens(run, whole, *opened.data, RowsFromKeepList(5, keep));
        // Takes the lines and leaves the recorder empty, so the second route starts a listing of
        // its own.
        const std::vector<std::string> wholeLines = std::exchange(recorder.lines, {});

        const marlix::RunFiles indexed = filesFor("indexed.lmk");
        DeleteSpecimensOptions options;
        const auto index = IndexDeleteSpecimens(run, indexed, options);
        EXPECT_EQ(options, opened.options);
        CreateDeleteSpecimens(run, indexed, *index, RowsFromKeepList(5, keep));
        EXPECT_EQ(ReadBytes(dir.file("indexed.lmk")), ReadBytes(dir.file("whole.lmk")));
        std::vector<std::string> lines = std::exchange(recorder.lines, {});
        // The last line names the output file, the one place where the two listings must differ,
        // so it is replaced before they are compared.
        lines.back() = "File saved to: " + dir.file("whole.lmk");
        EXPECT_EQ(lines, wholeLines);
    }
}

TEST_F(DeleteSpecimensStream, ChangedInputLeavesTheOutputAsItWas)
{
    WriteBytes(input, Mixed);
    // Sets the input's time back an hour, so that the rewrite below gives a clearly different time
    // even where file times are coarse.
    std::filesystem::last_write_time(input, std::filesystem::last_write_time(input) - std::chrono::hours(1));
    const marlix::RunFiles files = filesFor("out.lmk");
    WriteBytes(dir.file("out.lmk"), "old");
    DeleteSpecimensOptions options;
    const auto index = IndexDeleteSpecimens(run, files, options);
    // The rewrite falls between indexing and creating, when the positions in the index no longer
    // match the file.
    WriteBytes(input, "LM=1\n1 2\n");
    EXPECT_THAT([&] { CreateDeleteSpecimens(run, files, *index, RowsFromKeepList(5, {2, 1})); },
                testing::ThrowsMessage<marlix::ElmkException>("File \"" + input + "\" changed while it was read."));
    // The earlier content must survive, so the change has to be noticed before the output is
    // replaced.
    EXPECT_EQ(ReadBytes(dir.file("out.lmk")), "old");
}

}  // namespace
