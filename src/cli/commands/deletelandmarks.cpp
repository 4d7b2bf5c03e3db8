#include "commands/commands.h"

namespace marlix::cli {

void addDeleteLandmarksCommand(CLI::App& app, CommandContext& context)
{
    addPendingCommand(app, context, 6, "Delete/reorder landmarks: keeps the given landmarks in the given order");
}

}  // namespace marlix::cli
