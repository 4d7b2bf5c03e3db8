#include "commands/commands.h"

namespace marlix::cli {

void addMakeLinksCommand(CLI::App& app, CommandContext& context)
{
    addPendingCommand(app, context, 10, "Make links file: writes pairs of linked landmarks");
}

}  // namespace marlix::cli
