/*
 * Registers delete-landmarks, which parses the kept landmark numbers and passes them to operation
 * 6. The result of RunDeleteLandmarks decides whether the command ends normally or with an
 * exception.
 */
#include "commands/commands.h"
#include "commands/landmark_lists.h"

#include "operations/deletelandmarks.h"

namespace marlix::cli {

void addDeleteLandmarksCommand(CLI::App& app, CommandContext& context)
{
    auto files = std::make_shared<FileArgs>();
    auto keep = std::make_shared<std::string>();
    CLI::App* command = app.add_subcommand(
        "delete-landmarks",
        "Delete/reorder landmarks: writes every specimen with only the kept landmarks, in the given order "
        "(LMK output for an .lmk name, else a QMX matrix scaled by each specimen's scale)");
    addFileArgs(command, *files);
    CLI::Option* keepOption = command->add_option(
        "--keep", *keep,
        "Landmark numbers to keep, 1-based, comma-separated, in their new order (default: all, as they are); "
        "an empty list deletes every landmark and needs --yes");
    context.onRun(command, [&context, files, keep, keepOption] {
        ops::DeleteLandmarksOptions options;
        // Tests whether the option was used, not whether its text is empty: without --keep the
        // default options stand, while an empty list is a request to delete every landmark.
        if (keepOption->count() > 0)
            options.keep = ParseLandmarkList(*keep, "--keep");
        context.runOperation(6, *files, [options](MarlixState& state) {
            // A false result means nothing was saved, so it is raised as an error rather than
            // passing as a successful run.
            if (!ops::RunDeleteLandmarks(state.context(), state.files(), options))
                throw ElmkException("All landmarks deleted, nothing saved (give --yes to save them)");
        });
    });
}

}  // namespace marlix::cli
