/*
 * Registers operation 12, gathering a required curve points file, a polynomial choice and a size
 * flag. The polynomial is kept as text while parsing and becomes an enum value in the callback,
 * just before RunUnbendSpecimens reads the options.
 */
#include "commands/commands.h"

#include "operations/UnbendSpecimens.h"

#include <memory>

namespace marlix::cli {

void addUnbendCommand(CLI::App& app, CommandContext& context)
{
    auto options = std::make_shared<ops::UnbendOptions>();
    auto method = std::make_shared<std::string>("quadratic");
    CLI::App* command = addOperationCommand(
        app, context, 12,
        "Unbend specimens: aligns every specimen on the baseline of its curve points, fits a quadratic or cubic "
        "backbone through them and writes the landmarks relative to that curve (LMK or QMX output)",
        [options, method](MarlixState& state) {
            // Anything but "cubic" selects the quadratic; the check on --method lets no third word
            // get this far. A new polynomial needs both a branch here and an entry in that check.
            options->method = *method == "cubic" ? ops::UnbendMethod::Cubic : ops::UnbendMethod::Quadratic;
            ops::RunUnbendSpecimens(state.context(), state.files(), *options);
        });
    command->add_option("--curve-points", options->curvePointsFile,
                        "QMX file of one column: the landmark numbers along the backbone, first and last "
                        "defining the baseline")
        ->required();
    command->add_option("--method", *method, "Backbone polynomial (default quadratic)")
        ->check(CLI::IsMember({"quadratic", "cubic"}));
    command->add_flag("--restore-size", options->restoreSize,
                      "Give the unbent specimens the size and position of the input (default: standardized units)");
}

}  // namespace marlix::cli
