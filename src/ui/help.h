#pragma once
// The HTML user manual: help topics map to its pages, opened in the
// system's browser.

#include <QString>

class QWidget;

namespace marlix::ui {

/// The folder holding the manual's index.html: installed beside the program
/// (../share/marlix/manual) or, in a build tree, the source's docs/manual.
QString manualDirectory();

/// The page of a help topic (1 = contents, 503 = the operation list, ...);
/// unknown topics give the contents page.
QString helpPageFor(int topic);

/// Opens the topic's page; shows an error box when the manual is missing.
void showHelpTopic(int topic, QWidget* parent);

}  // namespace marlix::ui
