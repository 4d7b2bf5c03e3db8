#pragma once
// --screenshot: run one operation from the main window unattended and save
// pictures of the main window and of every dialog it opened.

#include <QString>

namespace marlix::ui {

class TMarlixF;

/// Selects `code`, chooses `input` and `output`, runs Compute, lets events
/// settle and writes the main window to `pngName` (with several windows,
/// "NAME-1.png", "NAME-2.png", ...). Returns the exit status: 0, or 1 when
/// the operation was refused (its message goes to stderr).
int runScreenshot(TMarlixF& window, int code, const QString& input, const QString& output, const QString& pngName);

}  // namespace marlix::ui
