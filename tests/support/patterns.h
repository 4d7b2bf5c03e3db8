#pragma once
// Regular-expression matchers by std::regex (ECMAScript): GoogleTest's own
// regular expressions are POSIX ones on Linux but a small subset without
// groups, classes or counts on Windows.

#include <gmock/gmock.h>

#include <regex>
#include <string>

namespace marlix::test {

MATCHER_P(ContainsPattern, pattern, std::string(negation ? "does not contain" : "contains") + " regular expression \"" +
                                        std::string(pattern) + "\"")
{
    return std::regex_search(std::string(arg), std::regex(pattern));
}

MATCHER_P(MatchesPattern, pattern, std::string(negation ? "does not match" : "matches") + " regular expression \"" +
                                       std::string(pattern) + "\"")
{
    return std::regex_match(std::string(arg), std::regex(pattern));
}

}  // namespace marlix::test
