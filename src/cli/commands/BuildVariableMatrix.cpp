/*
 * Registers operation 4 with no run callback; the help text names the extensions OUTPUT may have.
 */
#include "commands/commands.h"

namespace marlix::cli {

void addVariableMatrixCommand(CLI::App& app, CommandContext& context)
{
    addOperationCommand(app, context, 4, "Build variable matrix: tabulates the VARIABLES of an LMK file as a matrix, one row per specimen; OUTPUT ends in .QMX, .M or .CSV");
}

}  // namespace marlix::cli
