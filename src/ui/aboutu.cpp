/*
 * Shows a fixed-size About window and draws the program's logo from an SVG built into the program.
 * The texts live in the public fields INIname, MyVersion, copyyear and bits, and refresh() copies
 * them into the labels. The constructor calls it once for the defaults, and setTexts() calls it
 * after replacing them; assigning a field directly leaves the labels as they were until then.
 */
#include "aboutu.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSvgRenderer>
#include <QVBoxLayout>

// Resources of a static library must be registered by hand.
static void initMarlixResources()
{
    // Qt requires this macro outside any namespace, which is why the function stands at global
    // scope.
    Q_INIT_RESOURCE(marlix);
}

namespace marlix::ui {

QPixmap programLogo(int size)
{
    // A static local is initialised once, so later calls skip the registration. The comma
    // expression gives the void call a value to store.
    static const bool registered = (initMarlixResources(), true);
    (void)registered;
    QPixmap pixmap(size, size);
    // A new pixmap's contents are undefined, so parts the SVG leaves unpainted would show garbage
    // without this.
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/marlix/marlix.svg"));
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return pixmap;
}

TAboutF::TAboutF(QWidget* parent) : QDialog(parent)
{
    setObjectName("AboutF");
    setWindowTitle("About");
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    ProgramLogo = new QLabel(this);
    ProgramLogo->setObjectName("ProgramLogo");
    ProgramLogo->setFixedSize(150, 150);
    ProgramLogo->setPixmap(programLogo(150));

    title_ = new QLabel(this);
    QFont big = title_->font();
    big.setPointSize(big.pointSize() + 8);
    big.setBold(true);
    title_->setFont(big);
    details_ = new QLabel(this);
    // Plain text keeps a "<" in a version or year from being read as markup.
    details_->setTextFormat(Qt::PlainText);

    OKButton = new QPushButton("OK", this);
    OKButton->setObjectName("OKButton");
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* texts = new QVBoxLayout;
    texts->addWidget(title_);
    texts->addWidget(details_);
    texts->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(ProgramLogo);
    top->addSpacing(12);
    top->addLayout(texts);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    refresh();
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TAboutF::setTexts(const QString& iniName, const QString& version, const QString& year,
                       const QString& bitsText)
{
    INIname = iniName;
    MyVersion = version;
    copyyear = year;
    bits = bitsText;
    refresh();
}

void TAboutF::setLogo(const QPixmap& logo)
{
    // Fits the logo inside the label without distortion: 300 by 150 becomes 150 by 75.
    ProgramLogo->setPixmap(logo.scaled(150, 150, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TAboutF::refresh()
{
    title_->setText(INIname);
    // The one call with three arguments fills all places in a single pass, so a "%2" inside the
    // version text is not replaced in turn.
    details_->setText(QStringLiteral("Version %1 (%2)\n"
                                     "File utilities for landmark-based morphometrics\n\n"
                                     "Copyright \u00a9 %3 the Marlix developers")
                          .arg(MyVersion, bits, copyyear));
}

void TAboutF::showEvent(QShowEvent* e)
{
    // Centring is repeated at each showing, within the screen area free of task bars. A 420 by 240
    // frame in 1920 by 1040 at the origin lands at 750, 400.
    QDialog::showEvent(e);
    if (const QScreen* screen = this->screen()) {
        QRect r = frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
}

}  // namespace marlix::ui
