#pragma once
// Fixtures of the operation tests: a fresh directory, the program state
// set as the input and output steps set it, the listing recorded, and a
// run through the dispatcher as the main window does it.

#include "shell/listing.h"
#include "shell/marlix_globals.h"
#include "shell/operation_table.h"
#include "support/files.h"
#include "support/recording_platform.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace marlix::test {

/// As the input and output steps set the names, extensions and directories.
void SetNames(MarlixState& state, const std::string& input, const std::string& output);

/// The hand-written expected file `name` of `area`, with every key of
/// `fill` (e.g. @DIR@, a directory and its separator; @OUT@, the output's
/// full name) replaced by its value.
std::string Expected(const std::string& area, const std::string& name,
                     const std::map<std::string, std::string>& fill = {});

/// An operation run directly: the state is bound to a recorded listing.
class FileOperationTest : public ::testing::Test {
protected:
    FileOperationTest() { state.Listing = listing.sink(); }

    /// Copies the fixture `name` of `unit` into the test directory; returns its path.
    std::string copyFixture(const std::string& unit, const std::string& name);
    std::string writeFile(const std::string& name, const std::string& bytes);
    std::string path(const std::string& name) const { return temp.file(name); }
    void setFiles(const std::string& input, const std::string& output) { SetNames(state, input, output); }

    TempDir temp;
    fs::path dir = temp.path();
    MarlixState state;
    ListingRecorder listing;
};

/// A batch operation run through the dispatcher.
class BatchTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return temp.file(name); }
    /// Writes `text` as it is to `name` in the directory; returns its path.
    std::string write(const std::string& name, const std::string& text) const;
    std::string read(const std::string& name) const { return ReadBytes(dir / name); }
    bool exists(const std::string& name) const { return fs::exists(dir / name); }

    /// Selects `code`, chooses the input and output (names inside the
    /// directory unless absolute) and runs Compute. The listing before the
    /// compute step is dropped.
    void run(OpCode code, const std::string& input, const std::string& output, char decimal = '.');

    std::vector<std::string>& lines() { return recorder.lines; }

    TempDir temp;
    fs::path dir = temp.path();
    RecordingPlatform platform;
    MarlixState state;
    ListingRecorder recorder;
};

/// The files of a run as the input and output steps choose them.
RunFiles RunFilesOf(const std::string& input, const std::string& output);

/// An operation called directly, without the dispatcher: a recording
/// platform, a recorded listing and a seeded generator make its context.
class DirectRunTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return temp.file(name); }
    /// Writes `text` as it is to `name` in the directory; returns its path.
    std::string write(const std::string& name, const std::string& text) const;
    std::string read(const std::string& name) const { return ReadBytes(dir / name); }
    bool exists(const std::string& name) const { return fs::exists(dir / name); }

    /// The context of one run with the number format of `decimal`.
    RunContext context(char decimal = '.')
    {
        return {.platform = platform, .listing = recorder.sink(), .format = NumberFormat::fromDecimal(decimal),
                .random = &random};
    }
    /// The files of a run: names inside the directory unless absolute.
    RunFiles files(const std::string& input, const std::string& output) const;
    /// Runs the batch operation `op` on `input` and `output` (as files()
    /// names them); the listing of earlier runs is dropped.
    void run(void (*op)(const RunContext&, const RunFiles&), const std::string& input, const std::string& output,
             char decimal = '.');

    std::vector<std::string>& lines() { return recorder.lines; }

    TempDir temp;
    fs::path dir = temp.path();
    RecordingPlatform platform;
    ListingRecorder recorder;
    std::mt19937_64 random;
};

}  // namespace marlix::test
