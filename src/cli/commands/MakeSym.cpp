/*
 * Registers make-pairs, which parses left and right landmark numbers and passes them to operation
 * 15 together with the name of an optional second output. Both texts are read when the action
 * runs, after parsing has filled them.
 */
#include "commands/commands.h"
#include "commands/landmark_lists.h"

#include "operations/MakeSym.h"

namespace marlix::cli {

void addMakePairsCommand(CLI::App& app, CommandContext& context)
{
    auto files = std::make_shared<FileArgs>();
    auto pairs = std::make_shared<std::string>();
    auto reflected = std::make_shared<std::string>();
    CLI::App* command = app.add_subcommand(
        "make-pairs", "Make landmark pairs file: writes left and right landmarks of symmetric pairs as a QMX "
                      "matrix");
    addFileArgs(command, *files);
    command->add_option("--pairs", *pairs,
                        "Pairs, comma-separated left:right; each landmark at most once, unpaired ones lie on "
                        "the plane of symmetry");
    command->add_option("--reflected", *reflected,
                        "Also save the specimens mirrored and reduced to their paired landmarks (LMK, QMX, CSV "
                        "or MATLAB by the extension)");
    context.onRun(command, [&context, files, pairs, reflected] {
        ops::MakePairsOptions options;
        // The number before the colon is stored first, as the left landmark: "3:8,4:9" gives {3,
        // 8} and {4, 9}. Swapping the indexes would swap the sides.
        for (const auto& pair : ParseLandmarkGroups(*pairs, ':', 2, "--pairs", "left:right"))
            options.pairs.push_back({pair[0], pair[1]});
        // Named as a file dialog would name it, so that it compares with INPUT and OUTPUT.
        options.reflected = SideFileName(*reflected);
        // Started only once the pairs are parsed and the side file is named, so an exception from
        // either step ends the command before the operation begins.
        context.runOperation(15, *files, [options](MarlixState& state) {
            ops::RunMakeSym(state.context(), state.files(), options);
        });
    });
}

}  // namespace marlix::cli
