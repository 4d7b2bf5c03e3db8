/*
 * Registers the split of an LMK file as operation 19 and adds its own options to the command that
 * addOperationCommand returns. The parser fills shared option and size objects; the run callback
 * copies the options, adds the memo lines and side file names, and starts the split with the
 * state's files.
 */
#include "commands/commands.h"

#include "operations/groupSizes.h"
#include "operations/splitLmkFile.h"

namespace marlix::cli {

void addSplitLmkCommand(CLI::App& app, CommandContext& context)
{
    auto options = std::make_shared<ops::SplitLmkFileOptions>();
    auto sizes = std::make_shared<std::string>();
    CLI::App* command = addOperationCommand(
        app, context, 19,
        "Split LMK file: writes consecutive groups of specimens to OUTPUT's name without its extension "
        "followed by _01.lmk, _02.lmk, ...",
        [options, sizes](MarlixState& state) {
            auto chosen = *options;
            // No sizes leave the memo at its default instead of passing an empty text through
            // SplitSizesList.
            if (!sizes->empty())
                chosen.memo = ops::SplitSizesList(*sizes);
            chosen.loadGroupN = SideFileName(chosen.loadGroupN);
            chosen.saveGroupN = SideFileName(chosen.saveGroupN);
            ops::RunSplitLmkFile(state.context(), state.files(), chosen);
        });
    CLI::Option* sizesOption = command->add_option(
        "--sizes", *sizes,
        "Group sizes in order, comma-separated, as the lines of the dialog's memo (an empty entry is an "
        "empty line); they must add up to the number of specimens (default: one group of all specimens)");
    // Sizes come from one source only, so this option and --sizes refuse each other; saving them
    // goes with either.
    command->add_option("--group-n", options->loadGroupN, "Load the group sizes from a group-N file")
        ->excludes(sizesOption);
    command->add_option("--save-group-n", options->saveGroupN, "Also save the group sizes as a group-N file");
}

}  // namespace marlix::cli
