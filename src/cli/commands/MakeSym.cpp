#include "commands/commands.h"

namespace marlix::cli {

void addMakePairsCommand(CLI::App& app, CommandContext& context)
{
    addPendingCommand(app, context, 15, "Make landmark pairs file: writes pairs of symmetric landmarks");
}

}  // namespace marlix::cli
