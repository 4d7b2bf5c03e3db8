/*
 * Switches the application's widget style and palette, and runs the dialog that previews, keeps or
 * undoes such a switch. The dialog's buttons go through setActiveStyle, which records the
 * resulting name in one process-wide string that activeStyleName reads back. The name in force
 * when the dialog opens stays in its read-only field, and cancelling reapplies it. A preview
 * disables the main window, and both OK and Cancel enable it again.
 */
#include "windowsstylesdialog.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleFactory>
#include <QVBoxLayout>

namespace marlix::ui {

namespace {

// Empty until setActiveStyle first succeeds; activeStyleName then falls back to the running
// style's own name. Being a function-local static, it is built on first use.
QString& currentName()
{
    static QString name;
    return name;
}

}  // namespace

// The proxy style takes ownership of the Fusion style it wraps, and whatever is not overridden
// here is drawn by Fusion.
IcebergClassicoStyle::IcebergClassicoStyle() : QProxyStyle(QStyleFactory::create("Fusion"))
{
    setObjectName(kDefaultStyleName);
}

QPalette IcebergClassicoStyle::standardPalette() const
{
    QPalette p;
    const QColor window(0xEE, 0xF3, 0xF8);
    const QColor base(0xFF, 0xFF, 0xFF);
    const QColor text(0x1B, 0x26, 0x33);
    const QColor button(0xE2, 0xEB, 0xF4);
    const QColor highlight(0x3A, 0x7C, 0xB8);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, QColor(0xF4, 0xF8, 0xFC));
    p.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xE8));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(0x8A, 0x96, 0xA3));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Light, Qt::white);
    p.setColor(QPalette::Midlight, QColor(0xF2, 0xF6, 0xFA));
    p.setColor(QPalette::Mid, QColor(0xB4, 0xC3, 0xD2));
    p.setColor(QPalette::Dark, QColor(0x8C, 0x9D, 0xAE));
    p.setColor(QPalette::Shadow, QColor(0x5A, 0x66, 0x73));
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x1F, 0x5F, 0xA8));
    p.setColor(QPalette::LinkVisited, QColor(0x6A, 0x3F, 0x9A));
    // The calls above name no colour group and so set the active, inactive and disabled colours
    // alike. These disabled overrides must come after them, or they would be overwritten.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(0x9A, 0xA6, 0xB2));
    p.setColor(QPalette::Disabled, QPalette::Button, QColor(0xE8, 0xED, 0xF2));
    return p;
}

void IcebergClassicoStyle::polish(QPalette& palette)
{
    // Replaces the incoming palette completely, so colours set in it beforehand are lost.
    palette = standardPalette();
}

int IcebergClassicoStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                      const QWidget* widget) const
{
    // Adds 4 to whatever margin Fusion reports, so it still follows Fusion's own value.
    if (metric == PM_ButtonMargin)
        return QProxyStyle::pixelMetric(metric, option, widget) + 4;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QStringList availableStyleNames()
{
    QStringList names = QStyleFactory::keys();
    names.append(kDefaultStyleName);
    names.removeDuplicates();
    names.sort(Qt::CaseInsensitive);
    return names;
}

bool setActiveStyle(const QString& name)
{
    QStyle* style = nullptr;
    // Our own name must match exactly, while the factory's names match in any letter case.
    if (name == QLatin1String(kDefaultStyleName))
        style = new IcebergClassicoStyle;
    else if (QStyleFactory::keys().contains(name, Qt::CaseInsensitive))
        style = QStyleFactory::create(name);
    // Leaves before anything has been touched, so an unknown name keeps the style, the palette and
    // the recorded name.
    if (!style)
        return false;
    // The application takes ownership of the new style and deletes the one set before.
    QApplication::setStyle(style);
    // A palette set explicitly outlives a change of style, so without this line the colours of the
    // preceding style would remain.
    QApplication::setPalette(style->standardPalette());
    currentName() = name == QLatin1String(kDefaultStyleName) ? name : style->name();
    // The factory reports lower-case names; show the one the user chose.
    for (const QString& known : QStyleFactory::keys())
        if (known.compare(name, Qt::CaseInsensitive) == 0)
            currentName() = known;
    return true;
}

QString activeStyleName()
{
    if (currentName().isEmpty())
        return QApplication::style() ? QApplication::style()->name() : QString();
    return currentName();
}

TAvailableStylesF::TAvailableStylesF(QWidget* mainWindow) : QDialog(mainWindow), mainWindow_(mainWindow)
{
    setObjectName("AvailableStylesF");
    setWindowTitle("Window styles");
    // The dialog deletes itself once closed, so it has to be created with new and not used
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);

    AvailableStylesCombo = new QComboBox(this);
    AvailableStylesCombo->setObjectName("AvailableStylesCombo");
    AvailableStylesCombo->setMaxVisibleItems(10);
    AvailableStylesCombo->addItems(availableStyleNames());

    CurrentStyleEdit = new QLineEdit(this);
    CurrentStyleEdit->setObjectName("CurrentStyleEdit");
    CurrentStyleEdit->setReadOnly(true);
    // This text is also the undo state: CancelBitBtnClick reads the style to restore from it, so a
    // preview must not update it.
    CurrentStyleEdit->setText(activeStyleName());
    // The match ignores case because activeStyleName may return a lower-case name such as "fusion"
    // before any switch. When nothing matches, findText gives -1 and the first entry is chosen.
    AvailableStylesCombo->setCurrentIndex(
        std::max(0, static_cast<int>(AvailableStylesCombo->findText(activeStyleName(), Qt::MatchFixedString))));

    PreviewBtn = new QPushButton("Preview", this);
    PreviewBtn->setObjectName("PreviewBtn");
    PreviewBtn->setToolTip("Preview style");
    OKBtn = new QPushButton("OK", this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    CancelBitBtn = new QPushButton("Cancel", this);
    CancelBitBtn->setObjectName("CancelBitBtn");
    CancelBitBtn->setToolTip("Restore original style");

    auto* form = new QFormLayout;
    form->addRow(new QLabel("Available Styles:", this), AvailableStylesCombo);
    form->addRow(new QLabel("Current style", this), CurrentStyleEdit);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(PreviewBtn);
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBitBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(PreviewBtn, &QPushButton::clicked, this, &TAvailableStylesF::PreviewBtnClick);
    connect(OKBtn, &QPushButton::clicked, this, &TAvailableStylesF::OKBtnClick);
    connect(CancelBitBtn, &QPushButton::clicked, this, &TAvailableStylesF::CancelBitBtnClick);
}

void TAvailableStylesF::PreviewBtnClick()
{
    setActiveStyle(AvailableStylesCombo->currentText());
    if (mainWindow_)
        mainWindow_->setEnabled(false);
    // Disabling the main window also disables its child windows, this dialog among them. It
    // therefore has to be enabled again afterwards, or its buttons would be dead.
    setEnabled(true);
}

void TAvailableStylesF::OKBtnClick()
{
    // Applies the choice in the list even when it was never previewed.
    setActiveStyle(AvailableStylesCombo->currentText());
    if (mainWindow_)
        mainWindow_->setEnabled(true);
    // Runs after the switch, so the stored name is the one setActiveStyle recorded. Without a
    // writer the style still changes but is not stored.
    if (writeName_)
        writeName_(activeStyleName());
    accept();
}

void TAvailableStylesF::CancelBitBtnClick()
{
    setActiveStyle(CurrentStyleEdit->text());
    if (mainWindow_)
        mainWindow_->setEnabled(true);
    // The qualified call is needed: a plain reject() would reach the override below, which calls
    // this method again without end.
    QDialog::reject();
}

void TAvailableStylesF::reject()
{
    // Escape and the close box undo a preview like Cancel does.
    CancelBitBtnClick();
}

}  // namespace marlix::ui
