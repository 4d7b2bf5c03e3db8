#pragma once
// What every command of marlix-cli shares: the global options, the output
// streams, and the one helper that runs an operation as the main window would
// (selection, input step, output step, Compute).

#include "formats/read_refusal.h"
#include "shell/dispatch.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace marlix::cli {

/// The options given before COMMAND.
struct GlobalOptions {
    char decimal = '.';
    bool rawListing = false;
    bool quiet = false;
    bool yes = false;
    bool dimHeader = false;  // --dim-header: DIM=2 in 2-D landmark matrix headers
    bool fullPrecision = false;  // --precision full: coordinates and scales in full
    bool progress = false;    // --progress: show the progress line wherever stderr goes
    bool noProgress = false;  // --no-progress
};

/// INPUT and OUTPUT of an operation command.
struct FileArgs {
    std::string input;
    std::string output;
};

/// Ends the run with exit status 2 and the message on stderr.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Ends the run with exit status 1 and the message on stderr exactly as
/// given: for commands that are not operations and so have no error box.
class ExactMessageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    /// `error`'s message, and where a reader refused its file when it did.
    explicit ExactMessageError(const MarlixError& error) : std::runtime_error(error.what())
    {
        if (const RefusalPlace* at = PlaceOf(error))
            place = *at;
    }

    std::optional<RefusalPlace> place;
};

/// Ends the run with exit status 1 and nothing more on stderr: the command
/// has already printed why (a report with its errors).
class QuietFailure : public std::runtime_error {
public:
    QuietFailure() : std::runtime_error("") {}
};

/// The command name of operation `code` (0..20), as scripts call it.
std::string_view CommandName(int code);

class CommandContext {
public:
    CommandContext(std::FILE* out, std::FILE* err) : out(out), err(err) {}

    GlobalOptions global;
    std::FILE* out;
    std::FILE* err;
    /// The console's prompts and messages for this run (set before any action runs).
    Platform* platform = nullptr;
    Platform& console() const { return platform ? *platform : SilentPlatform(); }
    /// Erases the progress line before a listing line is printed (set when
    /// the run shows one).
    std::function<void()> beforeListing;

    /// Makes `action` the work of `command`; it runs after the whole command
    /// line was parsed, so that parse errors and run errors stay apart.
    void onRun(CLI::App* command, std::function<void()> action);
    /// The action chosen by the parsed command line (empty when none).
    const std::function<void()>& pendingAction() const { return pending_; }

    /// Runs operation `code` from `files`: sets the decimal character, selects
    /// the operation, runs the input and output steps with the given names
    /// (made absolute), calls `prepare` and then Compute with `dialogHook`.
    /// Errors pass to the caller (run() turns them into exit status 1).
    void runOperation(int code, const FileArgs& files, const DialogHook& dialogHook = {},
                      const std::function<void(MarlixState&)>& prepare = {});

    /// The listing receiver chosen by --quiet and --raw-listing.
    AddProc listing() const;

private:
    std::function<void()> pending_;
};

/// The name a file dialog would return: absolute, without "." and "..". A
/// directory keeps a trailing separator, as a name picked inside it would.
std::string DialogName(const std::string& given);

/// DialogName of a side file named by an option (a group-N, group-ID,
/// keep/delete or reflected file), so that it is listed and reported as
/// INPUT and OUTPUT are; empty (no file) stays empty.
std::string SideFileName(const std::string& given);

/// For the commands whose INPUT names a directory (or any file in it): a
/// file dialog returns only names that exist, so a mistyped INPUT is refused
/// with the operations' open-failure message rather than taken for a file
/// in the directory above it.
void RequireExistingInput(const MarlixState& state);

/// Adds the positional INPUT and OUTPUT arguments (both required).
void addFileArgs(CLI::App* command, FileArgs& files);

/// Registers the command of operation `code` with INPUT and OUTPUT; its
/// action runs the operation through Compute with `dialogHook` (empty for a
/// batch operation). Returns the command so that options can be added.
CLI::App* addOperationCommand(CLI::App& app, CommandContext& context, int code, std::string description,
                              DialogHook dialogHook = {});

}  // namespace marlix::cli
