#include "commands/commands.h"

namespace marlix::cli {

void addSplitQmxCommand(CLI::App& app, CommandContext& context)
{
    addPendingCommand(app, context, 9, "Split QMX file: splits the rows of a QMX file into consecutive groups");
}

}  // namespace marlix::cli
