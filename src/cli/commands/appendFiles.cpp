/*
 * Registers operation 5, which joins the files of a directory. The command line choices are stored
 * while parsing and applied at run time to the list of entries that OpenAppendFiles returns.
 * Selection, sorting and the choice of group files each change that one options object before
 * CreateAppendFiles consumes it.
 */
#include "commands/commands.h"

#include "operations/appendFiles.h"

#include <memory>
#include <string>
#include <vector>

namespace marlix::cli {

void addAppendCommand(CLI::App& app, CommandContext& context)
{
    // Holds the raw choices until the run, because the entries they apply to do not exist before
    // then.
    struct Choice {
        std::vector<std::string> only;
        bool sort = false;
        std::string groupN;
        std::string groupID;
    };
    auto choice = std::make_shared<Choice>();
    CLI::App* command = addOperationCommand(
        app, context, 5,
        "Append files: joins the files of the INPUT directory that have OUTPUT's extension (.lmk or .qmx) "
        "into OUTPUT (INPUT: the directory or any file in it)",
        [choice](MarlixState& state) {
            // Comes first because the steps below work from this input.
            RequireExistingInput(state);
            const RunContext run = state.context();
            const RunFiles files = state.files();
            auto options = ops::OpenAppendFiles(run, files);
            if (!choice->only.empty())
                ops::TickOnly(options.entries, choice->only);
            // Runs after TickOnly, so with both --only and --sort the name order replaces the
            // order given in the list.
            if (choice->sort)
                ops::SortFileEntries(options.entries);
            // An empty name means the option was not given, and no group file is chosen.
            if (!choice->groupN.empty())
                ops::ChooseGroupNFile(run, options, SideFileName(choice->groupN));
            if (!choice->groupID.empty())
                ops::ChooseGroupIDFile(run, options, SideFileName(choice->groupID));
            ops::CreateAppendFiles(run, files, options);
        });
    command->add_option("--only", choice->only, "Comma-separated file names: only these are joined, in this order")
        ->delimiter(',');
    command->add_flag("--sort", choice->sort, "Order the files by name, without regard to case");
    command->add_option("--group-n", choice->groupN, "Also write the number of specimens of every file to FILE (QMX)");
    command->add_option("--group-id", choice->groupID,
                        "Also write the file number of every specimen or row to FILE (QMX)");
}

}  // namespace marlix::cli
