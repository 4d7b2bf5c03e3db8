#include "errorbox.h"

#include "qtext.h"
#include "qtplatform.h"

#include "model/platform.h"
#include "shell/dispatch.h"

namespace marlix::ui {

QString errorBoxText(const QString& message)
{
    return toQString(ErrorBoxText(message.toStdString()));
}

void showErrorBox(QWidget*, const QString& message)
{
    // The platform owns the box so that the tests and --screenshot, which
    // cannot click OK, see the same text.
    platform().showError(errorBoxText(message).toStdString());
}

}  // namespace marlix::ui
