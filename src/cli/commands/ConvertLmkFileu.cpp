#include "commands/commands.h"

namespace marlix::cli {

void addConvertCommand(CLI::App& app, CommandContext& context)
{
    addPendingCommand(app, context, 8, "Convert lmk/qmx coordinates file: LMK to QMX, MATLAB or CSV, and QMX to LMK");
}

}  // namespace marlix::cli
