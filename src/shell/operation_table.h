#pragma once
// The 21 operations of the main window: their list positions and texts, the
// caption and button texts, and the settings of the input and output file
// dialogs for each operation code.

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

/// One row of the operation table.
struct TOperationInfo {
    int code;
    int listPosition;          // 1-based position in the operation list
    std::string_view listItem;
    std::string_view captionSuffix;
    std::string_view buttonCaption;  // "Create" or "Setup"
    bool isBatch;              // runs at once; otherwise the operation opens a dialog
    bool inputIsDirectory;     // codes 2 and 5: a file picked inside the input directory
    bool outputIsDirectory;    // code 19: the output names a directory and a base name
};

/// The row of `code` (0..20). Throws RangeError for any other code.
const TOperationInfo& OperationInfo(int code);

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
