#pragma once
// The main window's logic without the window: operation selection, the input
// and output steps, and Compute with the dispatcher's checks.

#include "shell/marlix_globals.h"
#include "shell/operation_table.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace marlix {

/// What a front end does for a dialog operation once its checks passed: the
/// GUI creates or shows the dialog, the command line runs the operation's
/// core with its options. It finds the code in `state.OptCode`.
using DialogHook = std::function<void(MarlixState& state)>;

/// Shows a file dialog set up with `settings`, starting in `startDirectory`
/// (which may not exist); returns the chosen full name, nothing on cancel.
using FileDialogFn =
    std::function<std::optional<std::string>(const FileDialogSettings& settings, const std::string& startDirectory)>;

/// The texts of the main window after a selection.
struct MainWindowTexts {
    std::string caption;
    std::string_view computeCaption;
    std::string_view inputLabel;
    std::string_view inputBox;
    std::string_view outputLabel;
    std::string_view outputBox;
};

/// Selection step: `OptCode` := code; both names and `CurrentDirectory` are
/// emptied. Throws RangeError for a code outside 0..20.
MainWindowTexts SelectOperation(MarlixState& state, int code);

/// Result of an input or output step.
struct FileStepResult {
    bool chosen = false;      // false when the dialog was cancelled
    std::string label;        // text of the step's file label
    bool computeEnabled = false;
};

/// Input step: lists its heading, runs the dialog, sets `InputFileName`,
/// `CurrentDirectory` (stored in the settings), `InputExtension` on a choice
/// and always `InputDirectory`.
FileStepResult ChooseInput(MarlixState& state, const FileDialogFn& dialog);

/// Output step: lists its heading, runs the dialog, sets `OutputFileName`,
/// `CurrentDirectory` (stored), `OutputExtension` on a choice and always
/// `OutputDirectory`.
FileStepResult ChooseOutput(MarlixState& state, const FileDialogFn& dialog);

/// The dispatcher's checks for `state.OptCode`, in the table's order.
/// Throws ElmkException with the first failed check's message.
void CheckOperation(const MarlixState& state);

/// Compute: lists "Operation = " and the operation's name, lets pending events
/// run, makes the checks, runs a batch operation's runner (from its table
/// row) or calls `dialogHook` for a dialog operation, and lists
/// "-----------------" when nothing was raised. A dialog operation without
/// its hook is refused. Errors pass to the caller.
void Compute(MarlixState& state, const DialogHook& dialogHook);

/// Title of the error box.
constexpr std::string_view ErrorBoxTitle = "Marlix - file utilities";

/// The text the error box shows for `message`: a full stop is appended when
/// the last character sorts after '.' (a letter or a digit ends the message).
std::string ErrorBoxText(std::string_view message);

}  // namespace marlix
