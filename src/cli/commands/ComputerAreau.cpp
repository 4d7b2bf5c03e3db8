#include "commands/commands.h"

namespace marlix::cli {

void addAreaCommand(CLI::App& app, CommandContext& context)
{
    addPendingCommand(app, context, 17, "Compute area & perimeter of the polygon through chosen landmarks");
}

}  // namespace marlix::cli
