/*
 * Splits a file name as text by finding its last separator. The extension is sought only in the
 * file part, so a dot in a folder name never counts.
 */
#include "model/file_names.h"

#include "model/text_helpers.h"

namespace marlix {
namespace {

std::size_t afterLastSeparator(std::string_view name, std::string_view separators)
{
    const auto pos = name.find_last_of(separators);
    // For "a/b.txt" the cut is 2, giving "a/" and "b.txt"; without a separator it is 0.
    return pos == std::string_view::npos ? 0 : pos + 1;
}

}  // namespace

std::string ExtractFilePath(std::string_view name)
{
    return std::string(name.substr(0, afterLastSeparator(name, "/\\")));
}

std::string ExtractFileDir(std::string_view name)
{
    return StripTrailingSeparators(ExtractFilePath(name), TrailingSeparators::All);
}

std::string ExtractFileName(std::string_view name)
{
    return std::string(name.substr(afterLastSeparator(name, "/\\:")));
}

std::string UpperExtension(std::string_view name)
{
    const std::string file = ExtractFileName(name);
    const auto dot = file.rfind('.');
    if (dot == std::string::npos)
        return {};
    return ToUpperAscii(std::string_view(file).substr(dot));
}

}  // namespace marlix
