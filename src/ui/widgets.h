#pragma once
// The widget factories of the dialogs. Every control gets the object name the
// windows were specified with: the tests find widgets by it.

#include <QLabel>
#include <QPushButton>
#include <QString>

#include <string>
#include <utility>

class QGroupBox;

namespace marlix::ui {

/// A new widget of type W (built from `args`) with the given object name.
template <class W, class... Args>
W* named(const QString& objectName, Args&&... args)
{
    auto* w = new W(std::forward<Args>(args)...);
    w->setObjectName(objectName);
    return w;
}

/// A push button that is never the default by accident; `hint` is its tool tip.
QPushButton* button(const QString& objectName, const QString& text, const QString& hint = {});
/// The same, for the fixed-width side panels of the plot dialogs: it may shrink
/// to the panel's width.
QPushButton* panelButton(const QString& objectName, const QString& text, const QString& hint = {});
/// A label showing `text` as it is (no rich text).
QLabel* label(const QString& objectName, const QString& text);
/// A label showing a file name in a larger, bold face.
QLabel* fileNameLabel(const QString& objectName, const QString& text);

/// A radio group: a captioned box of choices named `<objectName>_<i>`, the first one chosen.
QGroupBox* radioGroup(const QString& objectName, const QString& caption, const QStringList& items);
/// The chosen item of a radio group (from 0); -1 when none is.
int radioIndex(const QGroupBox* box);
void setRadioIndex(QGroupBox* box, int index);

/// The file-name part of `fileName` as the labels show it.
QString fileBaseName(const std::string& fileName);

}  // namespace marlix::ui
