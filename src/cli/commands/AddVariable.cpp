/*
 * Registers operation 3, whose two required texts go unchecked from the command line to
 * RunAddVariable through one shared options object.
 */
#include "commands/commands.h"

#include "operations/AddVariable.h"

#include <memory>

namespace marlix::cli {

void addAddVariableCommand(CLI::App& app, CommandContext& context)
{
    // The callback's copy of this pointer keeps the fields alive after this function returns;
    // CLI11 itself holds only references to them.
    auto options = std::make_shared<ops::AddVariableOptions>();
    CLI::App* command = addOperationCommand(
        app, context, 3, "Add variable: adds the field NAME=VALUE to the variables of every specimen",
        [options](MarlixState& state) { ops::RunAddVariable(state.context(), state.files(), *options); });
    command->add_option("--name", options->name, "Variable keyword (blanks around it are removed)")->required();
    command->add_option("--value", options->value, "Value of the variable (blanks around it are removed)")
        ->required();
}

}  // namespace marlix::cli
