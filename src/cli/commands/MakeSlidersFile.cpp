#include "commands/commands.h"
#include "commands/landmark_lists.h"

#include "operations/MakeSlidersFile.h"

namespace marlix::cli {

// Registers make-sliders, following the same path as make-links but with groups of three numbers.
// The action parses the text into sliders first and then starts operation 11 with them.
void addMakeSlidersCommand(CLI::App& app, CommandContext& context)
{
    auto files = std::make_shared<FileArgs>();
    auto sliders = std::make_shared<std::string>();
    auto load = std::make_shared<std::string>();
    CLI::App* command = app.add_subcommand(
        "make-sliders",
        "Make sliders file: writes semilandmarks with the landmarks before and after them as a three-column "
        "QMX matrix");
    addFileArgs(command, *files);
    command->add_option("--sliders", *sliders,
                        "Sliders to add, comma-separated triples before:semi:after, as drags would add them: "
                        "smaller end first; a semilandmark used twice or a duplicate slider skipped with a "
                        "warning");
    command->add_option("--load", *load, "Sliders file to start from");
    context.onRun(command, [&context, files, sliders, load] {
        ops::MakeSlidersOptions options;
        options.load = *load;
        // The group size of 3 is what makes the indexes 0 to 2 below valid. For example, "4:5:6"
        // becomes a slider with 4 before, 5 as the semilandmark and 6 after.
        for (const auto& triple : ParseLandmarkGroups(*sliders, ':', 3, "--sliders", "before:semi:after"))
            options.sliders.push_back(ops::Slider{triple[0], triple[1], triple[2]});
        // The inner callback takes its own copy of the options, so it does not depend on this
        // action's local variable.
        context.runOperation(11, *files, [options](MarlixState& state) {
            ops::RunMakeSlidersFile(state.context(), state.files(), options);
        });
    });
}

}  // namespace marlix::cli
