/*
 * Finds the installed manual, picks the page for a help topic and opens it through a replaceable
 * opener or the desktop. installHelpShortcut ties a window's help key to showHelpTopic, which
 * looks up the directory afresh at each request.
 */
#include "help.h"

#include "errorbox.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QShortcut>
#include <QUrl>
#include <QWidget>

namespace marlix::ui {

namespace {

UrlOpener& urlOpener()
{
    // Created on first use and shared by setUrlOpener and showHelpTopic; it starts empty, which
    // means the desktop opens the page.
    static UrlOpener opener;
    return opener;
}

}  // namespace

void setUrlOpener(UrlOpener opener)
{
    urlOpener() = std::move(opener);
}

QString manualDirectory()
{
    const QString appDir = QCoreApplication::applicationDirPath();
    // Order matters: the first directory that holds an index.html wins, so an installed manual is
    // preferred to the one in the source tree.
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
    case BuildLmkTopic: return "build-lmk.html";
    case OperationListTopic: return "operations.html";
    case AppendTopic: return "append.html";
    case DeleteLandmarksTopic: return "delete-landmarks.html";
    case DeleteSpecimensTopic: return "delete-specimens.html";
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
    const QString page = QDir::toNativeSeparators(dir + '/' + helpPageFor(topic));
    const QUrl url = QUrl::fromLocalFile(page);
    // A set opener's own result decides success; the desktop is not tried after it returns false.
    const bool opened = urlOpener() ? urlOpener()(url) : QDesktopServices::openUrl(url);
    // Without a browser or URL handler the user can still open the page by hand.
    if (!opened)
        showErrorBox(parent, "Cannot open the user manual:\n\"" + page + '"');
}

void installHelpShortcut(QWidget* window, int topic)
{
    auto* help = new QShortcut(QKeySequence::HelpContents, window);
    QObject::connect(help, &QShortcut::activated, window, [window, topic] { showHelpTopic(topic, window); });
}

}  // namespace marlix::ui
