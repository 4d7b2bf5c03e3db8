#pragma once
// Landmark-number lists as the delete-landmarks, make-links, make-sliders and
// make-pairs commands take them: comma-separated fields, each one number or a
// group of numbers joined by one separator character ("3-7", "10:11:12").
// A malformed list is a usage error.

#include "command_context.h"

#include <string_view>
#include <vector>

namespace marlix::cli {

/// "5,1,3" gives 5, 1, 3; an empty text gives an empty list. `noun` names
/// what the numbers count in the error ("'x' is not a landmark number").
std::vector<int> ParseLandmarkList(std::string_view text, std::string_view option, std::string_view noun = "landmark");

/// Fields of exactly `arity` numbers joined by `separator`; `form` names the
/// expected form in the error ("a-b").
std::vector<std::vector<int>> ParseLandmarkGroups(std::string_view text, char separator, int arity,
                                                  std::string_view option, std::string_view form);

}  // namespace marlix::cli
