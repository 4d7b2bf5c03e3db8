/*
 * Builds the marlix-cli command line with CLI11, parses it and runs the one command it names. Each
 * operation in the table gets its command from a registrar or from its table row, and the
 * remaining commands are added after them. Parsing stores the chosen action in the CommandContext;
 * run calls it once the console and the number settings are in place, then turns what it throws
 * into a message and an exit status. Refusal messages name the file as the user typed it, which is
 * why argc and argv travel down to the handlers.
 */
#include "cli_app.h"

#include "command_context.h"
#include "commands/commands.h"
#include "console_platform.h"
#include "formats/landmark_file.h"
#include "formats/read_refusal.h"
#include "model/file_paths.h"
#include "shell/dispatch.h"
#include "shell/operation_table.h"
#include "shell/settings.h"

#include <CLI/CLI.hpp>
#include <fmt/core.h>

#include <algorithm>
#include <array>
#include <exception>
#include <stdexcept>
#include <sstream>

namespace marlix::cli {
namespace {

constexpr const char* Footer =
    "INPUT and OUTPUT are file names as chosen in the main window of the desktop\n"
    "program; the listing goes to standard output.\n"
    "Exit status: 0 done, 1 an error was reported (its message on standard error),\n"
    "2 a usage error.";

using CommandRegistrar = void (*)(CLI::App& app, CommandContext& context);

/// The commands with options of their own, by operation code; the others
/// take INPUT and OUTPUT only and are built from their table row.
constexpr std::array<CommandRegistrar, OperationCount> CommandsWithOptions = [] {
    // Value-initialised, so an operation not assigned below keeps a null pointer, which sends it
    // to the table row route.
    std::array<CommandRegistrar, OperationCount> commands{};
    commands[toInt(OpCode::ScrambleOrder)] = addScrambleCommand;
    commands[toInt(OpCode::BuildLmkFile)] = addBuildLmkCommand;
    commands[toInt(OpCode::AddVariable)] = addAddVariableCommand;
    commands[toInt(OpCode::AppendFiles)] = addAppendCommand;
    commands[toInt(OpCode::DeleteLandmarks)] = addDeleteLandmarksCommand;
    commands[toInt(OpCode::ConvertLmkFile)] = addConvertCommand;
    commands[toInt(OpCode::SplitQmxFile)] = addSplitQmxCommand;
    commands[toInt(OpCode::MakeLinksFile)] = addMakeLinksCommand;
    commands[toInt(OpCode::MakeSlidersFile)] = addMakeSlidersCommand;
    commands[toInt(OpCode::UnbendSpecimens)] = addUnbendCommand;
    commands[toInt(OpCode::MakeSym)] = addMakePairsCommand;
    commands[toInt(OpCode::DeleteSpecimens)] = addDeleteSpecimensCommand;
    commands[toInt(OpCode::ComputeArea)] = addAreaCommand;
    commands[toInt(OpCode::SplitLmkFile)] = addSplitLmkCommand;
    return commands;
}();

/// The operation commands, in the order of the operation codes.
void addOperationCommands(CLI::App& app, CommandContext& context)
{
    for (const TOperationInfo& row : OperationTable()) {
        // Exactly one of the registrar and the table's summary must be there; both or neither
        // throws. This runs before the try blocks in run, so the logic_error leaves run instead of
        // becoming an exit status.
        const CommandRegistrar add = CommandsWithOptions[static_cast<std::size_t>(row.code)];
        // Every operation has its command, one way or the other.
        if ((add != nullptr) == !row.commandSummary.empty())
            throw std::logic_error(fmt::format("operation {} needs a command summary or a command of its own", row.code));
        if (add)
            add(app, context);
        else
            addOperationCommand(app, context, row.code, std::string(row.commandSummary));
    }
}

/// The name the command line gave the file a reader refused, else the
/// reader's own.
std::string GivenName(const std::string& file, int argc, char** argv)
{
    // Operations work on absolute names, so text equality alone would miss a relative argument:
    // for "/work/a.lmk" the argument "a.lmk" can match only through SameFile. Index 0, the program
    // name, is skipped.
    for (int i = 1; i < argc; ++i)
        if (argv[i] == file || SameFile(argv[i], file))
            return argv[i];
    return file;
}

/// A reader's refusal as FILE:LINE: error: MESSAGE on one line (the error
/// box's line breaks as blanks), and where to learn more.
void PrintRefusal(std::FILE* err, const RefusalPlace& place, std::string_view message, int argc, char** argv)
{
    std::string text(message);
    std::replace(text.begin(), text.end(), '\n', ' ');
    const std::string name = GivenName(place.file(), argc, argv);
    fmt::print(err, "{}:{}: error: {}\n", name, place.line(), text);
    // Quoted when it holds a blank or a tab, so that the suggested command still takes it as one
    // argument.
    const std::string shown = name.find_first_of(" \t") == std::string::npos ? name : "\"" + name + "\"";
    // The repair hint is given for LMK names only.
    if (IsLmkFileName(PathFromName(name)))
        fmt::print(err, "run `marlix-cli check {}` for every problem in the file, `marlix-cli repair` to fix what can "
                        "be fixed\n",
                   shown);
    else
        fmt::print(err, "run `marlix-cli check {}` for every problem in the file\n", shown);
}

}  // namespace

int run(int argc, char** argv)
{
    return run(argc, argv, stdout, stderr);
}

int run(int argc, char** argv, std::FILE* out, std::FILE* err)
{
    // Comes before app because the flags below write straight into context.global and the command
    // callbacks keep a reference to the context.
    CommandContext context(out, err);
    CLI::App app{"Marlix - file utilities for landmark morphometrics", "marlix-cli"};
    // A file name may begin with '/' on Windows too; options are "--name"
    // only. Subcommands take this over when they are added.
    app.allow_windows_style_options(false);
    app.footer(Footer);
    // Exactly one command is required; a line without one is a parse error and ends with status 2.
    app.require_subcommand(1, 1);
    app.set_version_flag("--version", fmt::format("marlix-cli ({}) {}", ProgName, ProgVersion));

    // Kept as a string so that IsMember can compare it; converted after parsing. The initial value
    // stays when the option is absent.
    std::string decimal = ".";
    app.add_option("--decimal", decimal, "Decimal character of numbers in files: . (list separator ,) or , (list separator ;)")
        ->check(CLI::IsMember({".", ","}));
    app.add_flag("--raw-listing", context.global.rawListing,
                 "Print listing lines exactly as given, heading markers @H and @W included");
    app.add_flag("--quiet", context.global.quiet, "Print no listing");
    app.add_flag("--yes", context.global.yes, "Answer Yes to every question (default: No)");
    app.add_flag("--dim-header", context.global.dimHeader,
                 "End the header of every 2-D landmark matrix written as QMX with DIM=2, as some readers require");
    std::string precision = "fixed";
    app.add_option("--precision", precision,
                   "Digits of coordinates and scales written: fixed (at most 5 decimals) or full (every digit needed to read back the same number)")
        ->check(CLI::IsMember({"fixed", "full"}));

    // The pointer is kept so that --no-progress can exclude this flag: giving both is a parse
    // error.
    auto* progress = app.add_flag("--progress", context.global.progress,
                                  "Show a progress line on standard error even when it is not a terminal");
    app.add_flag("--no-progress", context.global.noProgress,
                 "Show no progress line (by default a run of more than half a second shows one when standard error is a terminal)")
        ->excludes(progress);

    addOperationCommands(app, context);
    addInfoCommand(app, context);
    addListCommand(app, context);
    addCheckCommand(app, context);
    addRepairCommand(app, context);
    addPlotCommand(app, context);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 writes to C++ streams while out and err are FILE pointers, so its text is
        // collected here and then printed.
        std::ostringstream helpText;
        std::ostringstream errorText;
        const int code = app.exit(e, helpText, errorText);
        fmt::print(out, "{}", helpText.str());
        fmt::print(err, "{}", errorText.str());
        // Help and version requests also arrive as ParseError, with code 0. CLI11's own non-zero
        // codes all become 2.
        return code == 0 ? 0 : 2;
    }
    // The string is never empty here: it is the default or one of the two checked values.
    context.global.decimal = decimal.front();
    context.global.fullPrecision = precision == "full";

    // Built only now because it needs the parsed flags. The context borrows it by pointer and by
    // reference, so the action must run before this function returns.
    ConsolePlatform console(err, context.global.yes,
                            ShowProgress(err, context.global.progress, context.global.noProgress));
    context.platform = &console;
    context.beforeListing = [&console] { console.clearProgress(); };
    int status = 0;
    try {
        // Calling an empty std::function would throw bad_function_call, hence the test.
        if (context.pendingAction())
            context.pendingAction()();
    } catch (const QuietFailure&) {
        // The handlers are tried in order. This type and the next two derive from runtime_error,
        // so below std::exception they would never be reached: a QuietFailure would print a
        // message and a UsageError would give 1.
        status = 1;
    } catch (const UsageError& e) {
        console.clearProgress();
        // The listing is buffered; flushing it first keeps it ahead of the message when both
        // streams go to the same place.
        std::fflush(out);
        fmt::print(err, "{}\n", e.what());
        status = 2;
    } catch (const ExactMessageError& e) {
        console.clearProgress();
        std::fflush(out);
        // The message is printed as it stands, without ErrorBoxText, unless a reader recorded the
        // place of its refusal.
        if (e.place)
            PrintRefusal(err, *e.place, e.what(), argc, argv);
        else
            fmt::print(err, "{}\n", e.what());
        status = 1;
    } catch (const MarlixError& e) {
        console.clearProgress();
        std::fflush(out);
        if (const RefusalPlace* place = PlaceOf(e))
            PrintRefusal(err, *place, ErrorBoxText(e.what()), argc, argv);
        else
            fmt::print(err, "{}\n", ErrorBoxText(e.what()));
        status = 1;
    } catch (const std::exception& e) {
        // Not one of the program's own errors (out of memory, a file system
        // failure): still a reported failure, never a success.
        console.clearProgress();
        std::fflush(out);
        fmt::print(err, "{}\n", ErrorBoxText(e.what()));
        status = 1;
    }
    // Success and QuietFailure reach this point with the progress line possibly still shown and
    // the listing not yet flushed.
    console.clearProgress();
    std::fflush(out);
    return status;
}

}  // namespace marlix::cli
