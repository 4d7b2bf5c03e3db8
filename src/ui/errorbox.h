#pragma once
// The application's error box: error icon, title "Marlix - file utilities",
// and a full stop added when the message ends in a letter or a digit.

#include <QString>

class QWidget;

namespace marlix::ui {

/// The text the user sees for an error message.
QString errorBoxText(const QString& message);

/// Alert sound, then the modal error box (or a recorded message when the
/// platform runs unattended).
void showErrorBox(QWidget* parent, const QString& message);

}  // namespace marlix::ui
