#pragma once
// Byte-exact file reads and writes, the test data folder, and text
// rewrites for comparing files line by line.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace marlix::test {

namespace fs = std::filesystem;

/// Everything left in `f`, which it then closes.
std::string ReadStream(std::FILE* f);
/// The bytes of `path`; "<missing PATH>" when it cannot be opened, so that
/// an absent file never compares equal to an empty one.
std::string ReadBytes(const fs::path& path);

/// Writes `bytes` to `path` as they are; fails the test when it cannot.
void WriteBytes(const fs::path& path, std::string_view bytes);

/// The names of the entries of `folder`, sorted.
std::vector<std::string> FileNames(const fs::path& folder);

/// The folder of `area` under tests/data.
fs::path DataDir(const std::string& area);

/// The file `name` of `area` under tests/data.
std::string DataFile(const std::string& area, const std::string& name);

/// `text` with every `from` replaced by `to` (expected files name the
/// test's own paths through placeholders).
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to);

/// `text` with every LF preceded by CR, as the program writes lines.
std::string crlf(std::string_view text);

/// What `command` printed to standard output; "(failed) " before it when
/// the command failed, "" when it could not be started.
std::string CommandOutput(const std::string& command);

#ifdef MARLIX_REAL_DATA_DIR
/// The real LMK files of the shared folder, sorted; empty when there are
/// none here.
inline std::vector<fs::path> RealLmkFiles()
{
    std::vector<fs::path> files;
    const fs::path dir(MARLIX_REAL_DATA_DIR);
    if (!fs::is_directory(dir))
        return files;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().extension() == ".lmk")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}
#endif

}  // namespace marlix::test
