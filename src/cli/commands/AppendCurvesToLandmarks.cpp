/*
 * Registers operation 14 with a help text alone, passing neither options nor a run callback.
 */
#include "commands/commands.h"

namespace marlix::cli {

void addCurvesToLandmarksCommand(CLI::App& app, CommandContext& context)
{
    addOperationCommand(app, context, 14, "Append lmk Curve to landmarks: appends the points of every curve to each specimen's landmarks");
}

}  // namespace marlix::cli
