#pragma once
// A temporary directory, files written from text, and a run of one
// operation through the dispatcher as the main window would do it.

#include "model/platform.h"
#include "operations/batch_operations.h"
#include "shell/dispatch.h"
#include "shell/listing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace marlix::test {

namespace fs = std::filesystem;

/// Records beeps and busy-cursor depth.
class RecordingPlatform : public Platform {
public:
    int beeps = 0;
    int depth = 0;
    void pushBusyCursor() override { ++depth; }
    void popBusyCursor() override { --depth; }
    void beep() override { ++beeps; }
    void showError(std::string_view) override {}
    bool askYesNo(std::string_view) override { return false; }
};

class BatchTest : public testing::Test {
protected:
    void SetUp() override
    {
        static int counter = 0;
        dir = fs::temp_directory_path() /
              ("marlix_batch_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
        fs::create_directories(dir);
        setPlatform(&platform);
    }
    void TearDown() override
    {
        setPlatform(nullptr);
        fs::remove_all(dir);
    }

    std::string path(const std::string& name) const { return (dir / name).string(); }

    std::string write(const std::string& name, const std::string& text) const
    {
        const std::string p = path(name);
        std::FILE* f = std::fopen(p.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        return p;
    }

    std::string read(const std::string& name) const
    {
        std::string text;
        if (std::FILE* f = std::fopen(path(name).c_str(), "rb")) {
            char buffer[4096];
            std::size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
                text.append(buffer, n);
            std::fclose(f);
        }
        return text;
    }

    bool exists(const std::string& name) const { return fs::exists(dir / name); }

    /// Selects `code`, chooses the input and output (names inside the
    /// directory unless absolute) and runs Compute. The listing before the
    /// compute step is dropped.
    void run(int code, const std::string& input, const std::string& output, char decimal = '.')
    {
        state.setDecimalChar(decimal);
        SelectOperation(state, code);
        auto full = [this](const std::string& n) { return n.starts_with("/") ? n : path(n); };
        ChooseInput(state, [&](const FileDialogSettings&, const std::string&) { return std::optional(full(input)); });
        ChooseOutput(state, [&](const FileDialogSettings&, const std::string&) { return std::optional(full(output)); });
        recorder.lines.clear();
        state.Listing = recorder.sink();
        Compute(state, RunBatchOperation, {});
    }

    std::vector<std::string>& lines() { return recorder.lines; }

    fs::path dir;
    RecordingPlatform platform;
    MarlixState state;
    ListingRecorder recorder;
};

/// The text with every LF preceded by CR, as the program writes lines.
inline std::string crlf(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

}  // namespace marlix::test
