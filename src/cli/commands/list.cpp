/*
 * Adds the subcommand that, when run, prints one line for each entry of the operation table, in
 * table order, to the context's output.
 */
#include "commands/commands.h"

#include <fmt/core.h>

namespace marlix::cli {

void addListCommand(CLI::App& app, CommandContext& context)
{
    CLI::App* command = app.add_subcommand("list", "Prints the 21 operations: code, command and list item");
    context.onRun(command, [&context] {
        for (const TOperationInfo& info : OperationTable())
            fmt::print(context.out, "{:>2}  {:<21} {}\n", info.code, CommandName(info.code), info.listItem);
    });
}

}  // namespace marlix::cli
