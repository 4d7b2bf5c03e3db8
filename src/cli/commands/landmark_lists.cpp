/*
 * Turns option texts into landmark numbers: a text is cut at commas, each field trimmed and
 * converted, and the first bad field ends the parse with a usage error quoting it. The group form
 * cuts each field a second time at its own separator. The cut pieces are views into the caller's
 * text, so that text must outlive them.
 */
#include "commands/landmark_lists.h"

#include "formats/params.h"
#include "model/text_helpers.h"

#include <fmt/format.h>


namespace marlix::cli {
namespace {

std::vector<std::string_view> Split(std::string_view text, char separator)
{
    // Holds at least one field, even for an empty text, and keeps empty ones: "3,,5" gives "3", ""
    // and "5".
    std::vector<std::string_view> parts;
    for (;;) {
        const auto at = text.find(separator);
        parts.push_back(TrimBlanks(text.substr(0, at)));
        if (at == std::string_view::npos)
            return parts;
        text.remove_prefix(at + 1);
    }
}

}  // namespace

std::vector<int> ParseLandmarkList(std::string_view text, std::string_view option, std::string_view noun)
{
    std::vector<int> numbers;
    // Split would return one empty field here, which would go to ParseInteger instead of meaning
    // an empty list.
    if (TrimBlanks(text).empty())
        return numbers;
    for (std::string_view field : Split(text, ',')) {
        const auto value = ParseInteger<int>(field);
        if (!value)
            throw UsageError(fmt::format("{}: '{}' is not a {} number", option, field, noun));
        numbers.push_back(*value);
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
            const auto value = ParseInteger<int>(part);
            if (!value)
                break;
            group.push_back(*value);
        }
        // Both counts are needed: with arity 2, "3-x" has two parts but one number, while "1-2-x"
        // has two numbers but three parts. A '-' separator also takes a leading minus as a cut, so
        // "-3-7" has three parts and is refused.
        if (static_cast<int>(parts.size()) != arity || static_cast<int>(group.size()) != arity)
            throw UsageError(fmt::format("{}: '{}' is not of the form {}", option, field, form));
        groups.push_back(std::move(group));
    }
    return groups;
}

}  // namespace marlix::cli
