#include "commands/commands.h"

namespace marlix::cli {

void addSplitLmkCommand(CLI::App& app, CommandContext& context)
{
    addPendingCommand(app, context, 19, "Split LMK file: writes one LMK file per group of consecutive specimens");
}

}  // namespace marlix::cli
