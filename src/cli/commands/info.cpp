#include "commands/commands.h"

namespace marlix::cli {

void addInfoCommand(CLI::App& app, CommandContext& context)
{
    auto file = std::make_shared<std::string>();
    CLI::App* command = app.add_subcommand("info", "Prints a summary of an LMK file (not available yet)");
    command->add_option("FILE", *file, "LMK file")->required();
    context.onRun(command, [] { throw UsageError("marlix-cli: info is not available yet"); });
}

}  // namespace marlix::cli
