#pragma once
// Text, path and directory helpers shared by every reader and operation.
// Text is single-byte: a "blank or control character" is any byte <= 32.

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace marlix {

/// True for a blank or a control character (code 0..32).
inline bool IsBlank(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

/// ASCII letters upper-cased; every other byte unchanged, whatever the locale.
inline char ToUpperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
std::string ToUpperAscii(std::string_view text);

/// True when `text` begins with `prefix`, ASCII letters compared ignoring case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

/// True when both texts are equal, ASCII letters compared ignoring case.
bool EqualNoCase(std::string_view a, std::string_view b);

/// Removes blanks and control characters at both ends.
std::string_view TrimBlanks(std::string_view text);

/// Blanks and control characters removed at both ends; every remaining
/// character of code <= 31 becomes a blank; then every pair of blanks becomes
/// one blank in a single left-to-right pass (four blanks become two).
std::string CleanLine(std::string_view text);

/// Fills `list` (emptied first) with the fields of CleanLine(text) and returns
/// their number. Blanks and `separator` end a field; a field starting with a
/// double quotation mark runs to the next undoubled one ("" stands for ").
int SplitFields(std::string_view text, char separator, std::vector<std::string>& list);
std::vector<std::string> SplitFields(std::string_view text, char separator);

/// Fast form of SplitFields(text, ' ') for coordinate lines: writes up to
/// out.size() fields as views into `text` and returns the number of fields
/// (which may exceed out.size()). Lines holding a double quotation mark go
/// through SplitFields, their fields kept in `storage`.
std::size_t SplitBlankFields(std::string_view text, std::span<std::string_view> out,
                             std::vector<std::string>& storage);

/// Trims blanks and control characters; if more than one character remains,
/// every blank in it is replaced by `replacement`.
std::string ReplaceBlanks(std::string_view text, std::string_view replacement);

/// Blanks removed at both ends, then every pair of path separators replaced
/// by one, in a single pass. '/' counts as a separator as '\' does.
std::string FixPath(std::string_view text);

/// True for a path separator: '\' or '/'.
inline bool IsPathSeparator(char c)
{
    return c == '\\' || c == '/';
}

/// Which final path separators StripTrailingSeparators removes. Directories
/// the user chose keep their roots; the directory part of a file name loses
/// every separator it ends with.
enum class TrailingSeparators {
    OneKeepingRoots,  // one, when the path has more than two characters and it does not follow ':'
    All,              // every one: "d//" gives "d", "/" and "C:\" give "" and "C:"
};
std::string StripTrailingSeparators(std::string_view path, TrailingSeparators which);

/// StripTrailingSeparators(path, OneKeepingRoots): keeps C:\ and \\.
std::string StripTrailingBackslash(std::string_view path);

/// Splits `text` at the first `c`: true with the parts, or false with both empty.
bool SplitAtChar(std::string_view text, char c, std::string& before, std::string& after);

/// Case-insensitive wildcard match ('*' any run, '?' one character).
bool MatchesMask(std::string_view name, std::string_view mask);

/// Full names of the files directly in `directory` whose names match one of
/// the ';'-separated `masks`, ordered by file name ignoring case (names
/// upper-cased, ASCII only), names equal but for case by their bytes.
/// Raises FileError "The specified path was not found" for a missing
/// directory and "Invalid characters in path" for an empty name.
std::vector<std::string> MyGetFiles(const std::filesystem::path& directory, std::string_view masks);

}  // namespace marlix
