#include "errorbox.h"

#include "qtext.h"
#include "qtplatform.h"

#include "model/lmkcnst.h"
#include "model/platform.h"
#include "shell/dispatch.h"

#include <new>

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

bool showingErrors(QWidget* parent, const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (const MarlixError& e) {
        showErrorBox(parent, toQString(e.what()));
    } catch (const std::bad_alloc&) {
        showErrorBox(parent, "Out of memory");
    }
    return false;
}

}  // namespace marlix::ui
