/*
 * CommandDir gives a test its own folder and turns file names into path strings inside it,
 * FileBytes and PutFile read and write such paths in binary, and OpsData points at the stored
 * input files.
 */
#pragma once
// Fixtures of the landmark-list commands: a fresh directory per test and
// whole-file reads for byte comparisons.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace marlix::test {

class CommandDir {
public:
    CommandDir()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The path depends only on suite and test name, so a second CommandDir in the same test
        // would empty the folder of the first.
        path_ = std::filesystem::temp_directory_path() /
                (std::string("marlix_cli_") + info->test_suite_name() + "_" + info->name());
        // A run that died before its destructor leaves its files here.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~CommandDir() { std::filesystem::remove_all(path_); }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

inline std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void PutFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

inline std::string OpsData(const std::string& name)
{
    return std::string(MARLIX_TEST_DATA_DIR) + "/operations/" + name;
}

}  // namespace marlix::test
