/*
 * Registers operation 13 by number and help text, with no options or callback of its own.
 */
#include "commands/commands.h"

namespace marlix::cli {

void addOutlineToLandmarksCommand(CLI::App& app, CommandContext& context)
{
    addOperationCommand(app, context, 13, "Convert lmk XY outline to landmarks: replaces each specimen's landmarks by the points of its first X,Y outline");
}

}  // namespace marlix::cli
