/*
 * Registers operation 20 with its help text only; no options or callback are added.
 */
#include "commands/commands.h"

namespace marlix::cli {

void addRemoveImagePathsCommand(CLI::App& app, CommandContext& context)
{
    addOperationCommand(app, context, 20, "Remove path from image names: keeps only the file name of every image name; OUTPUT may be INPUT");
}

}  // namespace marlix::cli
