#include "commands/commands.h"

namespace marlix::cli {

void addAppendCommand(CLI::App& app, CommandContext& context)
{
    addPendingCommand(app, context, 5, "Append files: joins the LMK or QMX files of the INPUT directory");
}

}  // namespace marlix::cli
