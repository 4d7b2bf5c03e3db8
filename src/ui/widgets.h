#pragma once
// The widget factories of the dialogs. Every control gets the object name the
// windows were specified with: the tests find widgets by it.

#include <QIcon>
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

/// Set (true) on a widget that shortens a text too long for it on purpose;
/// its tool tip then holds the whole text.
inline constexpr char kElidesTextProperty[] = "elidesText";

/// A label for texts that may be longer than any window (paths, IDs): it
/// shows as much as fits with an ellipsis where text is left out; `text()`
/// stays whole, and the caller puts it in the tool tip.
class ElidedLabel : public QLabel {
public:
    explicit ElidedLabel(const QString& text = {}, Qt::TextElideMode mode = Qt::ElideMiddle, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    Qt::TextElideMode mode_;
};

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

/// The desktop theme's icon of the freedesktop name `name`; where the theme
/// has none (or there is no theme), our own drawing ":/icons/<name>.svg".
QIcon themeIcon(const QString& name);

/// The file-name part of `fileName` as the labels show it.
QString fileBaseName(const std::string& fileName);

}  // namespace marlix::ui
