#pragma once
// The dialogs of the operations that need choices. Each operation's dialog
// is created here by its code; the main window shows it without waiting.

#include "shell/marlix_globals.h"

class QWidget;

namespace marlix::ui {

/// Creates the dialog of operation `code` (a window owned by `mainWindow`,
/// freed when closed), or returns nullptr when this build has none for it;
/// each dialog adds its case here. May throw MarlixError while reading its
/// input. Dialogs keep their placement with ui/placement.h.
QWidget* createOperationDialog(int code, MarlixState& state, QWidget* mainWindow);

}  // namespace marlix::ui
