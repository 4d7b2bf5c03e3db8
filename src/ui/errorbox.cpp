#include "errorbox.h"

#include "qtext.h"

#include "model/platform.h"

namespace marlix::ui {

QString errorBoxText(const QString& message)
{
    // The rule compares characters, not sentences: anything sorting after
    // '.' (letters, digits, '?') gets a full stop.
    if (!message.isEmpty() && message.back() > QChar(u'.'))
        return message + u'.';
    return message;
}

void showErrorBox(QWidget*, const QString& message)
{
    // The platform owns the box so that the tests and --screenshot, which
    // cannot click OK, see the same text.
    ShowError(errorBoxText(message).toStdString());
}

}  // namespace marlix::ui
