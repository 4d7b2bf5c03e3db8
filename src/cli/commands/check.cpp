#include "commands/commands.h"

#include "model/file_paths.h"
#include "formats/landmark_check.h"

#include <fmt/core.h>

#include <memory>
#include <string>
#include <vector>

namespace marlix::cli {

void addCheckCommand(CLI::App& app, CommandContext& context)
{
    struct Args {
        std::vector<std::string> files;
        bool strict = false;
    };
    auto args = std::make_shared<Args>();
    CLI::App* command = app.add_subcommand(
        "check", "Reports every problem of LMK files (.lmk) or QMX landmark data (other names), each with its line");
    command->add_option("FILE", args->files, "LMK or QMX files")->required();
    command->add_flag("--strict", args->strict, "Count warnings as errors for the exit status");
    context.onRun(command, [&context, args] {
        const NumberFormat format = NumberFormat::fromDecimal(context.global.decimal);
        CheckTotals totals;
        for (const std::string& file : args->files) {
            CheckLandmarkFile(PathFromName(file), format, [&](const CheckProblem& problem) {
                for (const std::string& line : FormatCheckProblem(file, problem))
                    fmt::print(context.out, "{}\n", line);
            }, totals);
        }
        fmt::print(context.out, "{}\n", FormatCheckTotals(totals));
        if (totals.errors > 0 || (args->strict && totals.warnings > 0))
            throw QuietFailure();
    });
}

}  // namespace marlix::cli
