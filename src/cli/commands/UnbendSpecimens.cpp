#include "commands/commands.h"

namespace marlix::cli {

void addUnbendCommand(CLI::App& app, CommandContext& context)
{
    addPendingCommand(app, context, 12, "Unbend specimens along a backbone curve fitted through curve points");
}

}  // namespace marlix::cli
