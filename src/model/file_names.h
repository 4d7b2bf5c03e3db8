#pragma once
// Parts of file names as the main window and the operations use them. Both
// '/' and '\\' separate directories; names are texts, never touched on disk.

#include <string>
#include <string_view>

namespace marlix {

/// The directory of `name` with its trailing separator ("" when none).
std::string ExtractFilePath(std::string_view name);
/// The directory of `name` without the separators it ends with.
std::string ExtractFileDir(std::string_view name);
/// The text after the last '/', '\\' or ':'; the whole name when it has none.
std::string ExtractFileName(std::string_view name);
/// The extension of the file-name part with its dot, upper-cased; "" when none.
std::string UpperExtension(std::string_view name);

}  // namespace marlix
