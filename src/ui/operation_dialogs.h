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

// The dialogs without a plot, one file each (<unit>dialog.cpp); the plot
// dialogs are declared in plot/plotdialogs.h. Each reads its input as it is
// created (a MarlixError then passes on and no dialog is left behind).
QWidget* createBuildLmkFileDialog(MarlixState& state, QWidget* mainWindow);
QWidget* createAddVariableDialog(MarlixState& state, QWidget* mainWindow);
QWidget* createAppendFilesDialog(MarlixState& state, QWidget* mainWindow);
QWidget* createDeleteSpecimensDialog(MarlixState& state, QWidget* mainWindow);
QWidget* createConvertLmkFileDialog(MarlixState& state, QWidget* mainWindow);
QWidget* createSplitQmxFileDialog(MarlixState& state, QWidget* mainWindow);
QWidget* createSplitLmkFileDialog(MarlixState& state, QWidget* mainWindow);
QWidget* createComputeAreaDialog(MarlixState& state, QWidget* mainWindow);

}  // namespace marlix::ui
