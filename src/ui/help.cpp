#include "help.h"

#include "errorbox.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace marlix::ui {

QString manualDirectory()
{
    const QString appDir = QCoreApplication::applicationDirPath();
    const QStringList candidates{
        appDir + "/../share/marlix/manual",
        appDir + "/manual",
        QStringLiteral(MARLIX_SOURCE_MANUAL_DIR),
    };
    for (const QString& dir : candidates) {
        if (QFileInfo::exists(dir + "/index.html"))
            return QDir::cleanPath(dir);
    }
    return {};
}

QString helpPageFor(int topic)
{
    switch (topic) {
    case 501: return "build-lmk.html";
    case 503: return "operations.html";
    case 511: return "append.html";
    case 512: return "delete-landmarks.html";
    default: return "index.html";
    }
}

void showHelpTopic(int topic, QWidget* parent)
{
    const QString dir = manualDirectory();
    if (dir.isEmpty()) {
        showErrorBox(parent, "The user manual is not installed");
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(dir + '/' + helpPageFor(topic)));
}

}  // namespace marlix::ui
