/*
 * Registers operation 2, which lists a directory's images and writes them as specimens.
 * OpenBuildLmkFile supplies the entries and defaults, the command line choices then override them,
 * and CreateBuildLmkFile writes the result.
 */
#include "commands/commands.h"

#include "operations/buildLMKfile.h"

#include <memory>
#include <string>
#include <vector>

namespace marlix::cli {

void addBuildLmkCommand(CLI::App& app, CommandContext& context)
{
    struct Choice {
        bool includePath = false;
        // Null until the flag is added further down; the callback may use it because it runs only
        // after registration and parsing.
        CLI::Option* includePathOption = nullptr;
        bool sort = false;
        std::vector<std::string> only;
    };
    auto choice = std::make_shared<Choice>();
    CLI::App* command = addOperationCommand(
        app, context, 2,
        "Build lmk file from images: writes LM=0 and IMAGE=<name> for every image of the INPUT directory "
        "(INPUT: the directory or any file in it)",
        [choice](MarlixState& state) {
            RequireExistingInput(state);
            auto options = ops::OpenBuildLmkFile(state.context(), state.files());
            if (!choice->only.empty())
                ops::TickOnly(options.entries, choice->only);
            if (choice->sort)
                ops::SortFileEntries(options.entries);
            // There are three cases: --include-path gives true, --no-include-path gives false, and
            // neither leaves the default from OpenBuildLmkFile. Testing the bool alone could not
            // tell the last two apart.
            if (choice->includePathOption->count() > 0)
                options.includePath = choice->includePath;
            ops::CreateBuildLmkFile(state.context(), state.files(), options);
        });
    // Assigned after addOperationCommand because the flag needs the command it returns. The '!'
    // makes the second spelling store false.
    choice->includePathOption = command->add_flag(
        "--include-path,!--no-include-path", choice->includePath,
        "Write each image name with the input directory before it (default: only when the input and output "
        "directories differ)");
    command->add_flag("--sort", choice->sort, "Order the images by name, without regard to case");
    command->add_option("--only", choice->only,
                        "Comma-separated image file names: only these are written, in this order")
        ->delimiter(',');
}

}  // namespace marlix::cli
