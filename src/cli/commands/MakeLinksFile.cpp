/*
 * Registers make-links, which turns the text of --links into number pairs and hands them to
 * operation 10 with the optional starting file.
 */
#include "commands/commands.h"
#include "commands/landmark_lists.h"

#include "operations/MakeLinksFile.h"

namespace marlix::cli {

void addMakeLinksCommand(CLI::App& app, CommandContext& context)
{
    auto files = std::make_shared<FileArgs>();
    auto links = std::make_shared<std::string>();
    auto load = std::make_shared<std::string>();
    CLI::App* command = app.add_subcommand(
        "make-links", "Make links file: writes pairs of linked landmarks as a two-column QMX matrix");
    addFileArgs(command, *files);
    command->add_option("--links", *links,
                        "Links to add, comma-separated pairs a-b, as drags would add them: smaller number "
                        "first, a duplicate link skipped with a warning");
    command->add_option("--load", *load, "Links file to start from");
    // The texts are captured through shared pointers because they are filled after this function
    // returns; context is held by reference and must outlive the command.
    context.onRun(command, [&context, files, links, load] {
        ops::MakeLinksOptions options;
        options.load = *load;
        // Splits at commas, then at '-': "1-2,5-3" gives {1, 2} and {5, 3}. A parse error here
        // leaves runOperation uncalled.
        for (const auto& pair : ParseLandmarkGroups(*links, '-', 2, "--links", "a-b"))
            options.links.push_back(ops::Link{pair[0], pair[1]});
        context.runOperation(10, *files, [options](MarlixState& state) {
            ops::RunMakeLinksFile(state.context(), state.files(), options);
        });
    });
}

}  // namespace marlix::cli
