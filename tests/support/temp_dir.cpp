/*
 * Creates an empty directory under the system's temporary one, fills it with fixtures or given
 * bytes, and deletes it in the destructor.
 */
#include "support/temp_dir.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>

#include <unistd.h>

namespace marlix::test {

namespace {

std::string testName()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!info)
        return "tmp";
    // Parameterised names hold '/', which must not become subdirectories.
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    // Test B/0 of suite A gives "A_B_0".
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

}  // namespace

TempDir::TempDir()
{
    // Shared by the whole process, so two directories in one test get different numbers.
    static std::atomic<int> counter{0};
    path_ = fs::temp_directory_path() /
            ("marlix_" + testName() + "_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    // A process that ended early may have left a directory under the same name, as process numbers
    // are reused.
    fs::remove_all(path_);
    fs::create_directories(path_);
}

TempDir::~TempDir()
{
    // With an error code remove_all reports a failed removal without throwing; an exception
    // leaving a destructor would end the test program.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

void TempDir::copy(const std::string& area, const std::string& name) const
{
    // Only the last part of the name is kept: "sub/a.lmk" arrives as "a.lmk".
    fs::copy(DataDir(area) / name, path_ / fs::path(name).filename(), fs::copy_options::recursive);
}

void TempDir::copyContents(const std::string& area, const std::string& dir) const
{
    fs::copy(DataDir(area) / dir, path_, fs::copy_options::recursive);
}

std::string TempDir::write(const std::string& name, std::string_view bytes) const
{
    WriteBytes(path_ / PathFromName(name), bytes);
    return file(name);
}

}  // namespace marlix::test
