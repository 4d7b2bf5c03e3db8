/*
 * Registers operation 1 from a number and a help text, without a run callback or options.
 */
#include "commands/commands.h"

namespace marlix::cli {

void addRestoreOrderCommand(CLI::App& app, CommandContext& context)
{
    addOperationCommand(app, context, 1, "Restore original order: writes the specimens of a scrambled LMK file back in their OrigNum order and removes the OrigNum field");
}

}  // namespace marlix::cli
