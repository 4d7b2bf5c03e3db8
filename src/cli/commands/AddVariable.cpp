#include "commands/commands.h"

namespace marlix::cli {

void addAddVariableCommand(CLI::App& app, CommandContext& context)
{
    addPendingCommand(app, context, 3, "Add variable: adds name=value to the variables of every specimen");
}

}  // namespace marlix::cli
