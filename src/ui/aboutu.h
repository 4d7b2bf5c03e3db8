#pragma once
// The About box: logo, program name, version, word size and copyright year.

#include "qtext.h"
#include "shell/settings.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace marlix::ui {

class TAboutF : public QDialog {
    Q_OBJECT
public:
    explicit TAboutF(QWidget* parent = nullptr);

    /// Sets the texts (normally read from the settings' `Prog` section).
    void setTexts(const QString& iniName, const QString& version, const QString& year, const QString& bitsText);
    void setLogo(const QPixmap& logo);

    QString INIname = toQString(ProgName);
    QString copyyear = "2022";
    QString MyVersion = toQString(ProgVersion);
    QString bits = "64 bits";

    QLabel* ProgramLogo = nullptr;
    QPushButton* OKButton = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void refresh();
    QLabel* title_ = nullptr;
    QLabel* details_ = nullptr;
};

/// The program's logo drawn from its SVG at the given size.
QPixmap programLogo(int size);

}  // namespace marlix::ui
