#include "commands/commands.h"

namespace marlix::cli {

void addBuildLmkCommand(CLI::App& app, CommandContext& context)
{
    addPendingCommand(app, context, 2, "Build lmk file from images: one empty specimen per image of the INPUT directory");
}

}  // namespace marlix::cli
