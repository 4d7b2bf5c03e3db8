#include "commands/landmark_lists.h"

#include "model/text_helpers.h"

#include <fmt/format.h>

#include <charconv>

namespace marlix::cli {
namespace {

std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    for (;;) {
        const auto at = text.find(separator);
        parts.push_back(TrimBlanks(text.substr(0, at)));
        if (at == std::string_view::npos)
            return parts;
        text.remove_prefix(at + 1);
    }
}

bool ToNumber(std::string_view text, int& value)
{
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return !text.empty() && ec == std::errc{} && ptr == end;
}

}  // namespace

std::vector<int> ParseLandmarkList(std::string_view text, std::string_view option)
{
    std::vector<int> numbers;
    if (TrimBlanks(text).empty())
        return numbers;
    for (std::string_view field : Split(text, ',')) {
        int value = 0;
        if (!ToNumber(field, value))
            throw UsageError(fmt::format("{}: '{}' is not a landmark number", option, field));
        numbers.push_back(value);
    }
    return numbers;
}

std::vector<std::vector<int>> ParseLandmarkGroups(std::string_view text, char separator, int arity,
                                                  std::string_view option, std::string_view form)
{
    std::vector<std::vector<int>> groups;
    if (TrimBlanks(text).empty())
        return groups;
    for (std::string_view field : Split(text, ',')) {
        const auto parts = Split(field, separator);
        std::vector<int> group;
        for (std::string_view part : parts) {
            int value = 0;
            if (!ToNumber(part, value))
                break;
            group.push_back(value);
        }
        if (static_cast<int>(parts.size()) != arity || static_cast<int>(group.size()) != arity)
            throw UsageError(fmt::format("{}: '{}' is not of the form {}", option, field, form));
        groups.push_back(std::move(group));
    }
    return groups;
}

}  // namespace marlix::cli
