#pragma once
// The input and output file dialogs, set up from the operation table's
// dialog settings (filter in the "description|patterns|..." form).

#include "shell/operation_table.h"

#include <QStringList>

#include <optional>
#include <string>

class QFileDialog;
class QWidget;

namespace marlix::ui {

/// Qt name filters for a "description|patterns|..." filter. Each entry shows
/// its description unchanged; its patterns match names in either case, since
/// "*.LMK" must also find "a.lmk" on a case-sensitive file system.
QStringList qtNameFilters(std::string_view filter);

/// Sets up `dialog`: title, filters, default extension, starting directory
/// (when it exists) and, for a file-open dialog, an existing file only; a
/// save dialog asks before overwriting. Switching the file type takes the new
/// type's extension as default (and, when saving, for the name typed).
void configureFileDialog(QFileDialog& dialog, const FileDialogSettings& settings, const std::string& startDirectory,
                         bool save);

/// Runs the dialog; the chosen file's full name, nothing on cancel.
std::optional<std::string> runFileDialog(QWidget* parent, const FileDialogSettings& settings,
                                         const std::string& startDirectory, bool save);

}  // namespace marlix::ui
