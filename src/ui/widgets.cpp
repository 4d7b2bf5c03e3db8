/*
 * Builds the small controls that dialogs share and reads or sets the choice in a radio group. The
 * button and label helpers layer on one another: the panel and file-name variants call the plain
 * one and then adjust its size policy or font. Radio groups keep no index of their own, so the
 * getter and setter rely on the order in which the buttons were created.
 */
#include "widgets.h"

#include "qtext.h"

#include "model/file_names.h"

#include <QFont>
#include <QPainter>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace marlix::ui {

ElidedLabel::ElidedLabel(const QString& text, Qt::TextElideMode mode, QWidget* parent)
    : QLabel(text, parent), mode_(mode)
{
    setTextFormat(Qt::PlainText);
    // The ignored width hint keeps a long text from widening its window; the minimum of 40 pixels
    // stops the label from vanishing.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setMinimumWidth(40);
    setProperty(kElidesTextProperty, true);
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = contentsRect();
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(r, Qt::AlignVCenter | Qt::AlignLeft, fontMetrics().elidedText(text(), mode_, r.width()));
}

QPushButton* button(const QString& objectName, const QString& text, const QString& hint)
{
    auto* b = named<QPushButton>(objectName, text);
    // Inside a QDialog, push buttons are auto-default unless told otherwise, and Enter would press
    // the focused one.
    b->setAutoDefault(false);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

QPushButton* panelButton(const QString& objectName, const QString& text, const QString& hint)
{
    QPushButton* b = button(objectName, text, hint);
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return b;
}

QLabel* label(const QString& objectName, const QString& text)
{
    auto* l = named<QLabel>(objectName, text);
    l->setTextFormat(Qt::PlainText);
    return l;
}

QLabel* fileNameLabel(const QString& objectName, const QString& text)
{
    QLabel* l = label(objectName, text);
    QFont f = l->font();
    // Scales the label's own font, so a 10 pt face becomes 12.5 pt.
    f.setPointSizeF(f.pointSizeF() * 1.25);
    f.setBold(true);
    l->setFont(f);
    return l;
}

QGroupBox* radioGroup(const QString& objectName, const QString& caption, const QStringList& items)
{
    auto* box = named<QGroupBox>(objectName, caption);
    auto* layout = new QVBoxLayout(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* rb = named<QRadioButton>(QStringLiteral("%1_%2").arg(objectName).arg(i), items[i]);
        rb->setChecked(i == 0);
        layout->addWidget(rb);
    }
    return box;
}

int radioIndex(const QGroupBox* box)
{
    // Children come in creation order, so position i is item i of the list given to radioGroup.
    const auto buttons = box->findChildren<QRadioButton*>();
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons[i]->isChecked())
            return i;
    return -1;
}

void setRadioIndex(QGroupBox* box, int index)
{
    const auto buttons = box->findChildren<QRadioButton*>();
    // An index out of range, such as -1, leaves the current choice as it is.
    if (index >= 0 && index < buttons.size())
        buttons[index]->setChecked(true);
}

QIcon themeIcon(const QString& name)
{
    return QIcon::fromTheme(name, QIcon(QStringLiteral(":/icons/%1.svg").arg(name)));
}

QString fileBaseName(const std::string& fileName)
{
    return fromFileName(ExtractFileName(fileName));
}

}  // namespace marlix::ui
