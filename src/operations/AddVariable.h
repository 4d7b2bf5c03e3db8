#pragma once
// Add variable: every specimen of an LMK file gets the field name=value added
// to its variables text.

#include "model/run_context.h"

#include <string>

namespace marlix::ops {

/// What the add-variable dialog collects.
struct AddVariableOptions {
    std::string name;
    std::string value;

    bool operator==(const AddVariableOptions&) const = default;
};

/// Create: trims both texts in place (the dialog shows them trimmed), refuses
/// blank ones, reads `files.input`, appends the field to every specimen's
/// trimmed variables (after the list separator when they are not empty) and
/// writes `files.output`. Nothing is written when reading fails.
void RunAddVariable(const RunContext& run, const RunFiles& files, AddVariableOptions& options);

}  // namespace marlix::ops
