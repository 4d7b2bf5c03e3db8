#pragma once
// File names are UTF-8 text throughout the program. The file system's own
// form (UTF-16 on Windows) is reached only through these helpers, so that a
// name outside ASCII is the same name on the way in and on the way out.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace marlix {

/// The path of the UTF-8 file name `name`. On Windows a name that is not
/// UTF-8 (from an older file) is taken in the system's code page.
std::filesystem::path PathFromName(std::string_view name);
/// The UTF-8 file name of `path`.
std::string NameFromPath(const std::filesystem::path& path);
/// std::fopen for any file name (on Windows with the wide-character name);
/// nullptr and errno on failure.
std::FILE* OpenFile(const std::filesystem::path& path, const char* mode);
/// Moves `file` to byte `offset`, beyond 2 GB too; false and errno on failure.
bool SeekFile(std::FILE* file, std::uint64_t offset);
/// True when `a` and `b` name one file: the same file on disk when both exist
/// (device and inode; on Windows volume and file index), so that another
/// spelling, a symbolic or a hard link count as the same file; otherwise the
/// same full name, normalised through the folders that exist, compared
/// without regard to letter case on Windows. The program's one rule for
/// whether a run would write over a file it reads or writes already.
bool SameFile(std::string_view a, std::string_view b);
/// What SameFile compares: a text that is equal for two names exactly when
/// they name one file, so that many names can be told apart at once.
std::string FileKey(std::string_view name);

}  // namespace marlix
