#pragma once
// Add variable: every specimen of an LMK file gets the field name=value added
// to its variables text.

#include <string>

namespace marlix {
struct MarlixState;
}

namespace marlix::ops {

/// What the add-variable dialog collects.
struct AddVariableOptions {
    std::string name;
    std::string value;

    bool operator==(const AddVariableOptions&) const = default;
};

/// Create: trims both texts in place (the dialog shows them trimmed), refuses
/// blank ones, reads `InputFileName`, appends the field to every specimen's
/// trimmed variables (after `ListSeparator` when they are not empty) and
/// writes `OutputFileName`. Nothing is written when reading fails.
void AddVariable(MarlixState& state, AddVariableOptions& options);

}  // namespace marlix::ops
