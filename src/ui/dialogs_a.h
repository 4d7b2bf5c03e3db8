#pragma once
// Factories of the operation dialogs for building, adding to, appending,
// choosing specimens of, converting, splitting and measuring files. Each
// reads its input as it is created (a MarlixError then passes on and no
// dialog is left behind).

#include "shell/marlix_globals.h"

class QWidget;

namespace marlix::ui {

QWidget* createBuildLmkFileDialog(MarlixState& state, QWidget* mainWindow);
QWidget* createAddVariableDialog(MarlixState& state, QWidget* mainWindow);
QWidget* createAppendFilesDialog(MarlixState& state, QWidget* mainWindow);
QWidget* createDeleteSpecimensDialog(MarlixState& state, QWidget* mainWindow);
QWidget* createConvertLmkFileDialog(MarlixState& state, QWidget* mainWindow);
QWidget* createSplitQmxFileDialog(MarlixState& state, QWidget* mainWindow);
QWidget* createSplitLmkFileDialog(MarlixState& state, QWidget* mainWindow);
QWidget* createComputeAreaDialog(MarlixState& state, QWidget* mainWindow);

}  // namespace marlix::ui
