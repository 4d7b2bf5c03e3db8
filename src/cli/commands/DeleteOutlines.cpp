/*
 * Registers operation 7 as a subcommand that adds no options and no callback.
 */
#include "commands/commands.h"

namespace marlix::cli {

void addDeleteOutlinesCommand(CLI::App& app, CommandContext& context)
{
    addOperationCommand(app, context, 7, "Delete outlines & curves: writes the LMK file without its outlines and curves");
}

}  // namespace marlix::cli
