#pragma once
// A fresh directory per test, the program-wide state set as the input and
// output steps would set it, the listing recorded, and byte-level file helpers.

#include "shell/file_names.h"
#include "shell/listing.h"
#include "shell/marlix_globals.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

namespace marlix::testing {

inline std::filesystem::path DataDir(const std::string& unit)
{
    return std::filesystem::path(MARLIX_TEST_DATA_DIR) / unit;
}

/// The bytes of `path` ("" when it does not exist).
inline std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

/// Replaces every `from` in `text` by `to` (expected files name the
/// test's own paths through placeholders).
inline std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size()))
        text.replace(p, from.size(), to);
    return text;
}

class FileOperationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps runs from several checkouts on one machine apart.
        dir = std::filesystem::temp_directory_path() / (std::string("marlix_") + info->test_suite_name() + "_" +
                                                        info->name() + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        state.Listing = listing.sink();
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    /// Copies a fixture of `unit` into the test directory; returns its path.
    std::string copyFixture(const std::string& unit, const std::string& name)
    {
        const auto target = dir / name;
        std::filesystem::copy_file(DataDir(unit) / name, target, std::filesystem::copy_options::overwrite_existing);
        return target.string();
    }
    std::string writeFile(const std::string& name, const std::string& bytes)
    {
        WriteBytes(dir / name, bytes);
        return (dir / name).string();
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }

    /// As the input and output steps set the names, extensions and directories.
    void setFiles(const std::string& input, const std::string& output)
    {
        state.InputFileName = input;
        state.InputExtension = UpperExtension(input);
        state.InputDirectory = ExtractFileDir(input);
        state.OutputFileName = output;
        state.OutputExtension = UpperExtension(output);
        state.OutputDirectory = ExtractFileDir(output);
    }

    std::filesystem::path dir;
    MarlixState state;
    ListingRecorder listing;
};

}  // namespace marlix::testing
