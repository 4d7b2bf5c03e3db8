#include "commands/commands.h"

namespace marlix::cli {

void addDeleteSpecimensCommand(CLI::App& app, CommandContext& context)
{
    addPendingCommand(app, context, 16, "Delete/reorder specimens: keeps the given specimens in the given order");
}

}  // namespace marlix::cli
