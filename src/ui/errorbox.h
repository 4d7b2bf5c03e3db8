#pragma once
// The application's error box: error icon, title "Marlix - file utilities",
// and a full stop added when the message ends in a letter or a digit.

#include <QString>

#include <functional>

class QWidget;

namespace marlix::ui {

/// The text the user sees for an error message.
QString errorBoxText(const QString& message);

/// Alert sound, then the modal error box (or a recorded message when the
/// platform runs unattended).
void showErrorBox(QWidget* parent, const QString& message);

/// Runs `work`; a MarlixError, or running out of memory, shows in the error
/// box. True when nothing was raised.
bool showingErrors(QWidget* parent, const std::function<void()>& work);

}  // namespace marlix::ui
