/*
 * Drives the style chooser and the about window through their own widgets and registers the class
 * under its name, so that the shared main can run it alone. The active style belongs to the whole
 * application, so the two dialog tests set Iceberg Classico before they open a dialog, and the one
 * that accepts Fusion sets it back. A writer callback stands in for the settings store and shows
 * when a choice is stored.
 */
#include "ui_test_registry.h"

#include "ui/aboutu.h"
#include "ui/windowsstylesdialog.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

using namespace marlix::ui;

class StylesAboutTest : public QObject {
    Q_OBJECT

private slots:
    void offersQtStylesAndOurOwn()
    {
        const QStringList names = availableStyleNames();
        QVERIFY(names.contains("Iceberg Classico"));
        QVERIFY(names.contains("Fusion"));
        QStringList sorted = names;
        sorted.sort(Qt::CaseInsensitive);
        QCOMPARE(names, sorted);
        // An unknown name is refused with false. The palette check below proves that the colours
        // reached the application, not only the name.
        QVERIFY(!setActiveStyle("No such style"));
        QVERIFY(setActiveStyle("Iceberg Classico"));
        QCOMPARE(activeStyleName(), QStringLiteral("Iceberg Classico"));
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(0xEE, 0xF3, 0xF8));
    }

    void cancelRestoresTheStyleShownAsCurrent()
    {
        QVERIFY(setActiveStyle("Iceberg Classico"));
        QMainWindow main;
        main.show();
        QString written = "untouched";
        // Created with new because a closed dialog deletes itself; on the stack it would be
        // destroyed twice.
        auto* dialog = new TAvailableStylesF(&main);
        dialog->setStyleNameWriter([&](const QString& n) { written = n; });
        QCOMPARE(dialog->CurrentStyleEdit->text(), QStringLiteral("Iceberg Classico"));
        QCOMPARE(dialog->AvailableStylesCombo->currentText(), QStringLiteral("Iceberg Classico"));
        dialog->show();
        dialog->AvailableStylesCombo->setCurrentText("Fusion");
        // Preview applies the style at once, while the main window stays disabled and nothing is
        // stored.
        QTest::mouseClick(dialog->PreviewBtn, Qt::LeftButton);
        QCOMPARE(activeStyleName(), QStringLiteral("Fusion"));
        QVERIFY(!main.isEnabled());
        QVERIFY(dialog->isEnabled());
        QTest::mouseClick(dialog->CancelBitBtn, Qt::LeftButton);
        QCOMPARE(activeStyleName(), QStringLiteral("Iceberg Classico"));
        QVERIFY(main.isEnabled());
        // The starting text would be lost even if Cancel wrote an empty name.
        QCOMPARE(written, QStringLiteral("untouched"));
    }

    void okMakesTheStyleActiveAndStoresIt()
    {
        QVERIFY(setActiveStyle("Iceberg Classico"));
        QMainWindow main;
        QString written;
        auto* dialog = new TAvailableStylesF(&main);
        dialog->setStyleNameWriter([&](const QString& n) { written = n; });
        dialog->show();
        dialog->AvailableStylesCombo->setCurrentText("Fusion");
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
        QCOMPARE(activeStyleName(), QStringLiteral("Fusion"));
        QCOMPARE(written, QStringLiteral("Fusion"));
        QVERIFY(setActiveStyle("Iceberg Classico"));
    }

    void aboutShowsLogoAndTexts()
    {
        TAboutF about;
        about.setTexts("Marlix", "1.82", "2022", "64 bits");
        QCOMPARE(about.windowTitle(), QStringLiteral("About"));
        QCOMPARE(about.ProgramLogo->pixmap().size(), QSize(150, 150));
        // The centre of the 150 by 150 logo must not be transparent; a blank pixmap would pass the
        // size check.
        QVERIFY(about.ProgramLogo->pixmap().toImage().pixelColor(75, 75).alpha() != 0);
        const auto labels = about.findChildren<QLabel*>();
        QString all;
        for (const QLabel* l : labels)
            all += l->text() + '\n';
        QVERIFY(all.contains("Marlix"));
        QVERIFY(all.contains("1.82"));
        QVERIFY(all.contains("64 bits"));
        QVERIFY(all.contains("2022"));
    }
};

MARLIX_UI_TEST(StylesAboutTest);

#include "styles_about_test.moc"
