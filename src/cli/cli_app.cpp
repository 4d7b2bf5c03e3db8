#include "cli_app.h"

#include "command_context.h"
#include "commands/commands.h"
#include "console_platform.h"
#include "shell/dispatch.h"
#include "shell/settings.h"

#include <CLI/CLI.hpp>
#include <fmt/core.h>

#include <exception>
#include <sstream>

namespace marlix::cli {
namespace {

constexpr const char* Footer =
    "INPUT and OUTPUT are file names as chosen in the main window of the desktop\n"
    "program; the listing goes to standard output.\n"
    "Exit status: 0 done, 1 an error was reported (its message on standard error),\n"
    "2 a usage error.";

}  // namespace

int run(int argc, char** argv)
{
    return run(argc, argv, stdout, stderr);
}

int run(int argc, char** argv, std::FILE* out, std::FILE* err)
{
    CommandContext context(out, err);
    CLI::App app{"Marlix - file utilities for landmark morphometrics", "marlix-cli"};
    app.footer(Footer);
    app.require_subcommand(1, 1);
    app.set_version_flag("--version", fmt::format("marlix-cli ({}) {}", ProgName, ProgVersion));

    std::string decimal = ".";
    app.add_option("--decimal", decimal, "Decimal character of numbers in files: . (list separator ,) or , (list separator ;)")
        ->check(CLI::IsMember({".", ","}));
    app.add_flag("--raw-listing", context.global.rawListing,
                 "Print listing lines exactly as given, heading markers @H and @W included");
    app.add_flag("--quiet", context.global.quiet, "Print no listing");
    app.add_flag("--yes", context.global.yes, "Answer Yes to every question (default: No)");
    app.add_flag("--dim-header", context.global.dimHeader,
                 "End the header of every 2-D landmark matrix written as QMX with DIM=2, as some readers require");

    addScrambleCommand(app, context);
    addRestoreOrderCommand(app, context);
    addBuildLmkCommand(app, context);
    addAddVariableCommand(app, context);
    addVariableMatrixCommand(app, context);
    addAppendCommand(app, context);
    addDeleteLandmarksCommand(app, context);
    addDeleteOutlinesCommand(app, context);
    addConvertCommand(app, context);
    addSplitQmxCommand(app, context);
    addMakeLinksCommand(app, context);
    addMakeSlidersCommand(app, context);
    addUnbendCommand(app, context);
    addOutlineToLandmarksCommand(app, context);
    addCurvesToLandmarksCommand(app, context);
    addMakePairsCommand(app, context);
    addDeleteSpecimensCommand(app, context);
    addAreaCommand(app, context);
    addListImagesCommand(app, context);
    addSplitLmkCommand(app, context);
    addRemoveImagePathsCommand(app, context);
    addInfoCommand(app, context);
    addListCommand(app, context);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        std::ostringstream helpText;
        std::ostringstream errorText;
        const int code = app.exit(e, helpText, errorText);
        fmt::print(out, "{}", helpText.str());
        fmt::print(err, "{}", errorText.str());
        return code == 0 ? 0 : 2;
    }
    context.global.decimal = decimal.front();

    ConsolePlatform console(err, context.global.yes);
    context.platform = &console;
    int status = 0;
    try {
        if (context.pendingAction())
            context.pendingAction()();
    } catch (const UsageError& e) {
        std::fflush(out);
        fmt::print(err, "{}\n", e.what());
        status = 2;
    } catch (const ExactMessageError& e) {
        std::fflush(out);
        fmt::print(err, "{}\n", e.what());
        status = 1;
    } catch (const MarlixError& e) {
        std::fflush(out);
        fmt::print(err, "{}\n", ErrorBoxText(e.what()));
        status = 1;
    } catch (const std::exception& e) {
        // Not one of the program's own errors (out of memory, a file system
        // failure): still a reported failure, never a success.
        std::fflush(out);
        fmt::print(err, "{}\n", ErrorBoxText(e.what()));
        status = 1;
    }
    std::fflush(out);
    return status;
}

}  // namespace marlix::cli
