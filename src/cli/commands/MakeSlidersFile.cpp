#include "commands/commands.h"

namespace marlix::cli {

void addMakeSlidersCommand(CLI::App& app, CommandContext& context)
{
    addPendingCommand(app, context, 11, "Make sliders file: writes semilandmarks with their two neighbours");
}

}  // namespace marlix::cli
