#pragma once
// Window placements in the settings file, for the listing window, the main
// window and every operation dialog.

#include "shell/settings.h"

class QWidget;

namespace marlix::ui {

/// The window's placement as the settings file keeps it (ten integers).
WindowPlacement placementOf(const QWidget* w);

/// Writes the window's placement under `WinPos`/`name`; nothing without settings.
void saveWindowPlacement(const QWidget* w, TIniFile* ini, std::string_view name, bool isMainWindow = false);

/// Puts the window back where the settings say it was, when that place is
/// still on a screen; false when nothing was applied.
bool restoreWindowPlacement(QWidget* w, const TIniFile* ini, std::string_view name);

}  // namespace marlix::ui
