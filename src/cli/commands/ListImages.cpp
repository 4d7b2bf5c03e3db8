/*
 * Registers operation 18 as a subcommand without a run callback or options of its own.
 */
#include "commands/commands.h"

namespace marlix::cli {

void addListImagesCommand(CLI::App& app, CommandContext& context)
{
    addOperationCommand(app, context, 18, "List images in lmk file: writes the image name of every specimen to a CSV file (OUTPUT) and the listing");
}

}  // namespace marlix::cli
