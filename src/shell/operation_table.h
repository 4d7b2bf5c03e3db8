#pragma once
// The 21 operations of the main window: their list positions and texts, the
// caption and button texts, and the settings of the input and output file
// dialogs for each operation code.

#include "model/run_context.h"

#include <array>
#include <string_view>

namespace marlix {

constexpr int OperationCount = 21;

/// Settings of a file dialog. An empty `proposedName` leaves the name field
/// as it was; an empty `defaultExtension` means none.
struct FileDialogSettings {
    std::string_view filter;
    std::string_view defaultExtension;
    std::string_view title;
    std::string_view proposedName;

    bool operator==(const FileDialogSettings&) const = default;
};

/// The operations by code, the number the main window and the settings know
/// them by. A switch over these without a default must name every one.
enum class OpCode : int {
    ScrambleOrder = 0,
    RestoreOrder,
    BuildLmkFile,
    AddVariable,
    BuildVariableMatrix,
    AppendFiles,
    DeleteLandmarks,
    DeleteOutlines,
    ConvertLmkFile,
    SplitQmxFile,
    MakeLinksFile,
    MakeSlidersFile,
    UnbendSpecimens,
    ConvertOutlineToLandmarks,
    AppendCurvesToLandmarks,
    MakeSym,
    DeleteSpecimens,
    ComputeArea,
    ListImages,
    SplitLmkFile,
    RemoveImagePaths,
};

constexpr int toInt(OpCode code) { return static_cast<int>(code); }

/// The work of a batch operation: reads `files.input`, writes `files.output`
/// and lists its lines.
using BatchRun = void (*)(const RunContext& run, const RunFiles& files);

/// One row of the operation table: everything the dispatcher, the file
/// dialogs, the command line and the help need to know of an operation.
struct TOperationInfo {
    int code;
    int listPosition;          // 1-based position in the operation list
    std::string_view listItem;
    std::string_view captionSuffix;
    std::string_view buttonCaption;  // "Create" or "Setup"
    bool isBatch;              // runs at once; otherwise the operation opens a dialog
    bool inputIsDirectory;     // a file picked inside the input directory
    bool outputIsDirectory;    // the output names a directory and a base name
    std::string_view commandName;   // the marlix-cli subcommand
    std::string_view helpPage;      // its page in the manual
    /// The one-line help of a command that takes only INPUT and OUTPUT,
    /// which marlix-cli then builds from this row; empty when the command
    /// has options of its own (its file under src/cli/commands adds it).
    std::string_view commandSummary;
    /// The input's required extension (upper case, with its dot) and the
    /// refusal when it differs; empty when any input will do.
    std::string_view requiredInputExtension;
    std::string_view wrongInputMessage;
    /// The refusal of equal input and output names; empty when they may be equal.
    std::string_view sameNamesMessage;
    FileDialogSettings inputDialog;
    FileDialogSettings outputDialog;
    /// The output dialog when the input is not an LMK file; empty filter: as `outputDialog`.
    FileDialogSettings outputDialogForQmxInput;
    /// A batch operation's work, run by Compute; null for a dialog operation,
    /// which its front end runs.
    BatchRun runner = nullptr;
};

/// The row of `code` (0..20). Throws RangeError for any other code.
const TOperationInfo& OperationInfo(int code);
inline const TOperationInfo& OperationInfo(OpCode code) { return OperationInfo(toInt(code)); }

/// The code shown at list position `position` (1..21), or -1.
int CodeAtListPosition(int position);

/// All rows in code order.
const std::array<TOperationInfo, OperationCount>& OperationTable();

/// Input dialog of `code`: always a file-open dialog.
FileDialogSettings InputDialogSettings(int code);

/// Output dialog of `code`; codes 6 and 8 depend on the input's extension
/// (upper case, with its dot).
FileDialogSettings OutputDialogSettings(int code, std::string_view inputExtension);

/// "All graphics|*.tif;..." of the image-directory input.
extern const std::string_view GraphicsFilter;

}  // namespace marlix
