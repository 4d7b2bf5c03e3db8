/*
 * Registers the split of a QMX file as operation 9 and adds its own options to the returned
 * command. Parsed values land in shared objects that the run callback keeps alive; it completes a
 * copy of them and starts the split. The group sizes come from the command line or from a file,
 * and the row layout has two options of its own.
 */
#include "commands/commands.h"

#include "operations/groupSizes.h"
#include "operations/splitQmxFile.h"

namespace marlix::cli {

void addSplitQmxCommand(CLI::App& app, CommandContext& context)
{
    auto options = std::make_shared<ops::SplitQmxFileOptions>();
    auto sizes = std::make_shared<std::string>();
    CLI::App* command = addOperationCommand(
        app, context, 9, "Split QMX file: splits the rows of a QMX file into consecutive groups",
        [options, sizes](MarlixState& state) {
            // The copy takes the converted side file names, leaving the shared options as parsed.
            auto chosen = *options;
            if (!sizes->empty())
                chosen.memo = ops::SplitSizesList(*sizes);
            chosen.loadGroupN = SideFileName(chosen.loadGroupN);
            chosen.saveGroupN = SideFileName(chosen.saveGroupN);
            ops::RunSplitQmxFile(state.context(), state.files(), chosen);
        });
    CLI::Option* sizesOption = command->add_option(
        "--sizes", *sizes,
        "Group sizes in order, comma-separated, as the lines of the dialog's memo (an empty entry is an "
        "empty line); they must add up to the number of rows (default: one group of all rows)");
    command->add_option("--group-n", options->loadGroupN, "Load the group sizes from a group-N file")
        ->excludes(sizesOption);
    command->add_option("--save-group-n", options->saveGroupN, "Also save the group sizes as a group-N file");
    command->add_flag("--one-per-line", options->onePerLine, "Write one landmark per line");
    // Values other than 2 and 3 are refused while parsing, whether or not --one-per-line is given.
    command->add_option("--dims", options->dims, "Values per landmark for --one-per-line: 2 or 3 (default 2)")
        ->check(CLI::IsMember({2, 3}));
}

}  // namespace marlix::cli
