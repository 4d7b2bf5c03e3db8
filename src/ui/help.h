#pragma once
// The HTML user manual: help topics map to its pages, opened in the
// system's browser.

#include <QString>

#include <functional>

class QUrl;
class QWidget;

namespace marlix::ui {

/// Help topics of the windows that have a page of their own.
enum HelpTopic : int {
    ContentsTopic = 1,
    BuildLmkTopic = 501,
    OperationListTopic = 503,
    AppendTopic = 511,
    DeleteLandmarksTopic = 512,
    DeleteSpecimensTopic = 513,
};

/// The folder holding the manual's index.html: installed beside the program
/// (../share/marlix/manual) or, in a build tree, the source's docs/manual.
QString manualDirectory();

/// The page of a help topic (1 = contents, 503 = the operation list, ...);
/// unknown topics give the contents page.
QString helpPageFor(int topic);

/// Opens the topic's page; shows an error box naming the page when the
/// manual is missing or nothing on the system opens it.
void showHelpTopic(int topic, QWidget* parent);

/// F1 in `window` opens `topic`.
void installHelpShortcut(QWidget* window, int topic);

/// What opens a page (the desktop's URL handler); replaced by the tests.
using UrlOpener = std::function<bool(const QUrl&)>;
void setUrlOpener(UrlOpener opener);

}  // namespace marlix::ui
