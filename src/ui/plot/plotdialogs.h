#pragma once
// The operation dialogs with a specimen plot. Each reads its input when it
// is created (a MarlixError then means no dialog) and frees itself on close.

#include "shell/marlix_globals.h"

#include <vector>

class QWidget;

namespace marlix {
class TSpecimen;
}

namespace marlix::ui {

QWidget* createDeleteLandmarksDialog(MarlixState& state, QWidget* mainWindow);
QWidget* createMakeLinksDialog(MarlixState& state, QWidget* mainWindow);
QWidget* createMakeSlidersDialog(MarlixState& state, QWidget* mainWindow);
QWidget* createMakeSymDialog(MarlixState& state, QWidget* mainWindow);
QWidget* createUnbendDialog(MarlixState& state, QWidget* mainWindow);

/// The (x, y) of landmarks 1..p of `s`, fewer when `s` has fewer.
std::vector<Tcoords> plotPoints(const TSpecimen& s, int p);

}  // namespace marlix::ui
