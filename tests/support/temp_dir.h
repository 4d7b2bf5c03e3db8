#pragma once
// A fresh directory per use, removed with everything in it at the end.

#include "model/file_paths.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace marlix::test {

namespace fs = std::filesystem;

class TempDir {
public:
    /// Named after the running test, the process (runs from several
    /// checkouts on one machine stay apart) and a counter (several per test).
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const fs::path& path() const { return path_; }
    /// The full name of `name` inside the directory.
    std::string file(const std::string& name) const { return NameFromPath(path_ / PathFromName(name)); }
    std::string operator/(const std::string& name) const { return file(name); }
    /// The directory with the platform's separator, as joined names start.
    std::string prefix() const { return NameFromPath(path_) + static_cast<char>(fs::path::preferred_separator); }

    /// Copies the fixture `name` of `area` (a file or a whole directory) into this directory.
    void copy(const std::string& area, const std::string& name) const;
    /// Copies what the fixture directory `dir` of `area` holds into this directory.
    void copyContents(const std::string& area, const std::string& dir) const;
    /// Writes `bytes` to the file `name` inside the directory; its full name.
    std::string write(const std::string& name, std::string_view bytes) const;

private:
    fs::path path_;
};

}  // namespace marlix::test
