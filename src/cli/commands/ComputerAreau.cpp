/*
 * Registers operation 17, collecting the polygon's landmarks and the scale choice in shared
 * options that RunComputeArea reads at run time.
 */
#include "commands/commands.h"

#include "operations/ComputerAreau.h"

namespace marlix::cli {

void addAreaCommand(CLI::App& app, CommandContext& context)
{
    auto options = std::make_shared<ops::ComputeAreaOptions>();
    CLI::App* command = addOperationCommand(
        app, context, 17,
        "Compute area & perimeter of the polygon through chosen landmarks: one row of area, perimeter and "
        "circularity per specimen, written as a QMX matrix",
        [options](MarlixState& state) { ops::RunComputeArea(state.context(), state.files(), *options); });
    // The setter receives the whole list at once and keeps its order, which is the order of the
    // polygon's corners: 4,2,7 arrives as {4, 2, 7}.
    command
        ->add_option_function<std::vector<int>>(
            "--landmarks", [options](const std::vector<int>& numbers) { options->landmarks = numbers; },
            "Landmark numbers (1-based, comma-separated) in polygon order (default: all, in order)")
        ->delimiter(',');
    command->add_flag("--use-scale", options->useScale, "Multiply area and perimeter by the scale factors");
}

}  // namespace marlix::cli
