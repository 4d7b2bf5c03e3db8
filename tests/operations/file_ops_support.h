#pragma once
// Shared by the tests of the file operations (build, add variable, append,
// delete specimens): a scratch directory, fixture copies, expected files with
// placeholders, and a program state bound to a recorded listing.

#include "shell/file_names.h"
#include "shell/listing.h"
#include "shell/marlix_globals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include <unistd.h>

namespace marlix::testing_support {

namespace fs = std::filesystem;

inline fs::path FixturePath(const std::string& area, const std::string& name)
{
    return fs::path(MARLIX_TEST_DATA_DIR) / area / name;
}

// Byte-exact file contents.
inline std::string ReadBytes(const fs::path& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return "<missing " + path.string() + ">";
    std::string s;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        s.append(buf, n);
    std::fclose(f);
    return s;
}

inline void WriteBytes(const fs::path& path, const std::string& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

inline std::string ReplaceAll(std::string s, const std::string& from, const std::string& to)
{
    for (std::size_t pos = 0; (pos = s.find(from, pos)) != std::string::npos; pos += to.size())
        s.replace(pos, from.size(), to);
    return s;
}

// An expected file written by hand, with @DIR@ (a directory and its
// separator) and @OUT@ (the output's full name) filled in.
inline std::string Expected(const std::string& area, const std::string& name,
                            const std::map<std::string, std::string>& fill = {})
{
    std::string s = ReadBytes(FixturePath(area, name));
    for (const auto& [key, value] : fill)
        s = ReplaceAll(s, key, value);
    return s;
}

// A fresh directory, removed with everything in it at the end of the test.
class ScratchDir {
public:
    ScratchDir()
    {
        static std::atomic<int> counter{0};
        path_ = fs::temp_directory_path() /
                ("marlix-ops-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~ScratchDir()
    {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const fs::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    // The directory with its separator, as joined names start.
    std::string prefix() const { return path_.string() + "/"; }

    // Copies fixtures of `area` (files, or whole directories) into this directory.
    void copy(const std::string& area, const std::string& name) const
    {
        fs::copy(FixturePath(area, name), path_ / fs::path(name).filename(), fs::copy_options::recursive);
    }
    void copyContents(const std::string& area, const std::string& dir) const
    {
        fs::copy(FixturePath(area, dir), path_, fs::copy_options::recursive);
    }

private:
    fs::path path_;
};

// A program state as the input and output steps leave it, listing recorded.
inline void SetNames(MarlixState& state, const std::string& input, const std::string& output)
{
    state.InputFileName = input;
    state.InputExtension = UpperExtension(input);
    state.InputDirectory = ExtractFileDir(input);
    state.OutputFileName = output;
    state.OutputExtension = UpperExtension(output);
    state.OutputDirectory = ExtractFileDir(output);
}

}  // namespace marlix::testing_support
