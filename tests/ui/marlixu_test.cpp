/*
 * Drives the main window as a user would: choose an operation, name an input and an output,
 * compute, and look at the labels, the listing, the messages and the settings file. File dialogs
 * are answered from queues and each test gets a new temporary directory with its own settings, so
 * nothing depends on the user's machine. Compute becomes available once an operation, an input and
 * an output are set, in that order in these tests. Several tests close one window and make another
 * on the same directory to see what survives a restart. Platform and style belong to the whole
 * program and are set again before each test.
 */
#include "ui_test_registry.h"

#include "ui/filedialogs.h"
#include "ui/lmklst.h"
#include "ui/marlixu.h"
#include "ui/qtplatform.h"
#include "ui/windowsstylesdialog.h"

#include "shell/operation_table.h"
#include "shell/settings.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QTextDocument>
#include <QUrl>

#include <memory>
#include <optional>

using namespace marlix;
using namespace marlix::ui;

namespace {

QByteArray readFile(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The file is closed, and the bytes are on disk, when f goes out of scope, so a window may
    // read it right after the call.
    f.write(bytes);
}

/// Answers the file dialogs with queued names (nothing = cancel) and keeps
/// the settings each dialog was given.
struct DialogScript {
    // Used up from the front, one entry per dialog. An entry without a value is a cancel.
    std::vector<std::optional<std::string>> answers;
    std::vector<FileDialogSettings> asked;

    FileDialogFn fn()
    {
        // The function keeps a pointer to this script, so the script must stay in place as long as
        // a window may ask it. The tests can therefore fill in answers after the window is made.
        return [this](const FileDialogSettings& s, const std::string&) {
            asked.push_back(s);
            // With no answer left the dialog counts as cancelled, but its settings have been
            // noted, so a test can look at them without queuing a name.
            if (answers.empty())
                return std::optional<std::string>();
            auto a = answers.front();
            answers.erase(answers.begin());
            return a;
        };
    }
};

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

    QtPlatform platform;
    std::unique_ptr<QTemporaryDir> dir;
    DialogScript inputs;
    DialogScript outputs;

    // The settings go to cfg/Marlix.ini below the test's directory. Windows made one after another
    // in the same test share that file, which is how the tests play a restart.
    std::unique_ptr<TMarlixF> makeWindow()
    {
        MarlixOptions options;
        options.settingsDirectory = dir->filePath("cfg");
        auto w = std::make_unique<TMarlixF>(options, &platform);
        w->setFileDialogs(inputs.fn(), outputs.fn());
        return w;
    }

    QString path(const QString& name) const { return dir->filePath(name); }

    QStringList listingLines(TMarlixF& w) { return w.listing()->document()->toPlainText().split(u'\n'); }

private slots:
    // Runs before each test. Replacing the directory deletes the one before it, and emptying the
    // scripts in place keeps their addresses valid for the windows that point to them.
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        inputs = {};
        outputs = {};
        platform.setUnattended(true);
        setPlatform(&platform);
        // The style is shared by the whole application, so one left behind by an earlier test
        // would change what the next one sees.
        setActiveStyle(kDefaultStyleName);
    }

    void cleanup()
    {
        setPlatform(nullptr);
    }

    void startsWithNothingChosen()
    {
        auto w = makeWindow();
        QCOMPARE(w->windowTitle(), QStringLiteral("Marlix ver. 1.82 64 bits"));
        QCOMPARE(w->OptionsCombo->count(), 21);
        // No entry is selected, so the combo box shows its placeholder text.
        QCOMPARE(w->OptionsCombo->currentIndex(), -1);
        QCOMPARE(w->OptionsCombo->placeholderText(), QStringLiteral("** Select operation **"));
        QCOMPARE(w->OptionsCombo->itemText(0), QStringLiteral("Build lmk file from images"));
        QCOMPARE(w->OptionsCombo->itemText(20), QStringLiteral("Remove path from image names"));
        QVERIFY(!w->InputBtn->isEnabled());
        QVERIFY(!w->OutputBtn->isEnabled());
        QVERIFY(!w->ComputeBtn->isEnabled());
        QVERIFY(!w->InputFileItem->isEnabled());
        QCOMPARE(w->InputFileLabel->text(), QStringLiteral("Data file = ?"));
        QCOMPARE(w->OutputFileLabel->text(), QStringLiteral("Output file = ?"));
        QVERIFY(w->DecimalPointItem->isChecked());
        QVERIFY(!w->WebSiteItem->isEnabled());
        QVERIFY(w->listing()->isHidden());
        QVERIFY(listingLines(*w).first().startsWith("Marlix "));
        // A second object on the same file shows that the entry is on disk already at the start,
        // not just in the window's memory.
        const TIniFile ini(w->IniFile()->fileName());
        QCOMPARE(ini.ReadString("Prog", "Bits", ""), std::string("64 bits"));
    }

    void selectionSetsCaptionButtonAndBoxes()
    {
        struct Case {
            // The place in the list and the operation code are two separate numberings: entry 0
            // has code 2 and entry 5 has code 19.
            int listIndex;
            int code;
            const char* suffix;
            const char* button;
            const char* inputBox;
            const char* inputLabel;
            const char* outputBox;
            const char* outputLabel;
        };
        const Case cases[] = {
            {0, 2, " : build lmk file", "Setup", "Input directory", "Directory= ?", "Output file", "File= ?"},
            {5, 19, " : split LMK file", "Create", "Input file", "File= ?", "Output directory", "Directory"},
            {1, 0, " : scramble file", "Create", "Input file", "File= ?", "Output file", "File= ?"},
            {6, 5, " : append files", "Setup", "Input directory", "Directory= ?", "Output file", "File= ?"},
        };
        auto w = makeWindow();
        // One window goes through all the cases, so each choice must also undo the one before.
        // After the split entry, the output box has to go back from a directory to a file.
        for (const Case& c : cases) {
            w->selectFromList(c.listIndex);
            QCOMPARE(w->state().OptCode, c.code);
            QCOMPARE(w->windowTitle(), QStringLiteral("Marlix ver. 1.82 64 bits") + c.suffix);
            QCOMPARE(w->ComputeBtn->text(), QString(c.button));
            QCOMPARE(w->InputBox->title(), QString(c.inputBox));
            QCOMPARE(w->InputFileLabel->text(), QString(c.inputLabel));
            QCOMPARE(w->OutputBox->title(), QString(c.outputBox));
            QCOMPARE(w->OutputFileLabel->text(), QString(c.outputLabel));
            QVERIFY(w->InputBtn->isEnabled());
            QVERIFY(w->OutputBtn->isEnabled());
            QVERIFY(!w->ComputeBtn->isEnabled());
        }
    }

    void menuSelectionChecksItsEntryAndKeepsTheListText()
    {
        auto w = makeWindow();
        w->selectFromList(2);
        w->OperationItems[toInt(OpCode::SplitQmxFile)]->trigger();
        QCOMPARE(w->state().OptCode, 9);
        QVERIFY(w->OperationItems[toInt(OpCode::SplitQmxFile)]->isChecked());
        // A choice from the menu changes the operation but not the combo box, which still shows
        // entry 2 from the list.
        QCOMPARE(w->OptionsCombo->currentText(), QStringLiteral("Restore original order"));
        w->OperationItems[toInt(OpCode::UnbendSpecimens)]->trigger();
        // Only one operation can be checked in the menu, so choosing another clears this one.
        QVERIFY(!w->OperationItems[toInt(OpCode::SplitQmxFile)]->isChecked());
        QCOMPARE(w->windowTitle(), QStringLiteral("Marlix ver. 1.82 64 bits : unbend file"));
    }

    void computeNeedsInputAndOutput()
    {
        auto w = makeWindow();
        w->selectFromList(1);
        // The first click on the input button gets the name, the second one gets a cancel.
        inputs.answers = {path("a.lmk").toStdString(), std::nullopt};
        outputs.answers = {path("b.lmk").toStdString()};
        QTest::mouseClick(w->InputBtn, Qt::LeftButton);
        QCOMPARE(w->InputFileLabel->text(), path("a.lmk"));
        QVERIFY(!w->ComputeBtn->isEnabled());
        QCOMPARE(inputs.asked.back().title, std::string_view("Select input file"));
        QCOMPARE(inputs.asked.back().filter, std::string_view("LMK files (*.LMK)|*.LMK"));
        QTest::mouseClick(w->OutputBtn, Qt::LeftButton);
        QCOMPARE(w->OutputFileLabel->text(), path("b.lmk"));
        QVERIFY(w->ComputeBtn->isEnabled());
        QCOMPARE(outputs.asked.back().title, std::string_view("LMK output file"));

        // A cancelled input empties its label, keeps the name and the stored
        // directory, and disables Compute until an output is chosen again.
        const std::string stored = w->IniFile()->ReadString("Files", "Directory", "");
        // Uses the queued cancel. Both labels are emptied, though only the input was asked for,
        // while the name in the state stays as it was.
        QTest::mouseClick(w->InputBtn, Qt::LeftButton);
        QCOMPARE(w->InputFileLabel->text(), QString());
        QCOMPARE(w->OutputFileLabel->text(), QString());
        QCOMPARE(w->state().InputFileName, path("a.lmk").toStdString());
        QCOMPARE(w->IniFile()->ReadString("Files", "Directory", ""), stored);
        QVERIFY(!w->ComputeBtn->isEnabled());

        const QStringList l = listingLines(*w);
        QVERIFY(l.contains("..... Load input file ....."));
        QVERIFY(l.contains("Input file: " + path("a.lmk")));
        QVERIFY(l.contains("..... Specify output file ....."));
        QVERIFY(l.contains("Output file: " + path("b.lmk")));
    }

    void convertOutputDialogDependsOnInputType()
    {
        auto w = makeWindow();
        w->selectFromList(7);  // code 8
        QCOMPARE(w->state().OptCode, 8);
        // Sets the name without a dialog, so only the output dialogs end up in the script's
        // record.
        w->chooseInputFile(path("a.qmx"));
        // No answer is queued, so the dialog is cancelled. What matters is the settings it was
        // opened with.
        w->OutputBtnClick();
        QCOMPARE(outputs.asked.back().filter,
                 std::string_view("QMX files (*.QMX)|*.QMX|LMK files (*.LMK)|*.LMK|MATLAB files (*.M)|*.M|CSV files (*.CSV)|*.CSV"));
        QCOMPARE(outputs.asked.back().defaultExtension, std::string_view("LMK"));
        w->chooseInputFile(path("a.lmk"));
        w->OutputBtnClick();
        // The default follows the input: a QMX input suggests LMK, and an LMK input suggests QMX.
        QCOMPARE(outputs.asked.back().defaultExtension, std::string_view("QMX"));
        QCOMPARE(outputs.asked.back().title, std::string_view("QMX, M, or CSV output file"));
    }

    void fileDialogTakesTheChosenTypesExtension()
    {
        QFileDialog dialog;
        // The filter is one string with a bar between each name and its pattern. Two such pairs
        // must become two name filters.
        const FileDialogSettings s{"LMK files (*.LMK)|*.LMK|QMX files (*.QMX)|*.QMX", "LMK", "LMK or QMX output file", ""};
        configureFileDialog(dialog, s, dir->path().toStdString(), true);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("LMK or QMX output file"));
        QCOMPARE(dialog.defaultSuffix(), QStringLiteral("LMK"));
        QCOMPARE(dialog.nameFilters().size(), 2);
        QVERIFY(dialog.nameFilters()[0].startsWith("LMK files (*.LMK) ("));
        // A lower-case pattern is added to the capital one, so that files are found where the file
        // system tells the cases apart.
        QVERIFY(dialog.nameFilters()[0].contains("*.lmk"));
        QCOMPARE(dialog.directory().absolutePath(), QDir(dir->path()).absolutePath());
        dialog.show();
        // These are Qt's own names for the parts of its built-in file dialog, which the test works
        // directly.
        auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
        auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
        QVERIFY(name && types);
        name->setText("result.LMK");
        types->setCurrentIndex(1);
        // Changing the index from code does not send the activated signals; Qt keeps those for the
        // user's choice. They are sent by hand so that the dialog reacts as it does to a click.
        emit types->activated(1);
        emit types->textActivated(types->itemText(1));
        QCOMPARE(dialog.defaultSuffix(), QStringLiteral("QMX"));
        // The typed name follows the new type: result.LMK becomes result.QMX.
        QCOMPARE(name->text(), QStringLiteral("result.QMX"));
    }

    void refusedOperationShowsItsMessageWithoutClosingLine()
    {
        struct Case { int code; const char* input; const char* output; const char* shown; };
        // None of these files is made, so the messages must come from the names alone. The last
        // two cases have the same clash of names but expect different words, depending on the
        // operation.
        const Case cases[] = {
            {toInt(OpCode::SplitQmxFile), "a.lmk", "b.qmx", "Input file type must be .QMX."},
            {toInt(OpCode::ScrambleOrder), "a.lmk", "a.lmk", "Input file has same name as output file."},
            {toInt(OpCode::MakeLinksFile), "a.lmk", "a.lmk", "Input and output files are the same."},
        };
        for (const Case& c : cases) {
            auto w = makeWindow();
            w->selectFromMenu(c.code);
            w->chooseInputFile(path(c.input));
            w->chooseOutputFile(path(c.output));
            // The platform is shared by all tests in the class and keeps its messages, so the test
            // counts from here and not from zero.
            const qsizetype before = platform.shownMessages().size();
            QVERIFY(!w->runCompute());
            QCOMPARE(platform.shownMessages().size(), before + 1);
            QCOMPARE(platform.shownMessages().back(), QString(c.shown));
            const QStringList l = listingLines(*w);
            // The row of dashes closes a run that went through. A refused one still lists the
            // operation's name but must not get that line.
            QVERIFY(l.last() != "-----------------" && !l.contains("-----------------"));
            QVERIFY(l.contains("Operation = " + QString::fromStdString(w->state().OperationName)));
            // Nothing changed: the same choice can be run again.
            QCOMPARE(w->state().OptCode, c.code);
            QVERIFY(w->ComputeBtn->isEnabled());
        }
    }

    void batchOperationWritesFileAndListing()
    {
        // The specimen has three landmarks and one curve of three points. The curve has to go, and
        // the landmarks and the ID have to stay.
        writeFile(path("fish.lmk"), "LM=3\r\n1 2\r\n3 4\r\n5 6\r\nCURVES=1\r\nPOINTS=3\r\n1 1\r\n2 2\r\n3 3\r\nID=fish1\r\n");
        auto w = makeWindow();
        w->selectFromMenu(7);
        w->chooseInputFile(path("fish.lmk"));
        w->chooseOutputFile(path("plain.lmk"));
        QVERIFY2(w->runCompute(), qPrintable(w->lastError()));
        const QByteArray out = readFile(path("plain.lmk"));
        QVERIFY(out.startsWith("LM=3"));
        QVERIFY(out.contains("ID=fish1"));
        QVERIFY(!out.contains("CURVES"));
        const QStringList l = listingLines(*w);
        QVERIFY(l.contains("Operation = Delete outlines & curves"));
        // The listing's text ends in an empty block, so the last written line is the one before
        // the end.
        QCOMPARE(l[l.size() - 2], QStringLiteral("-----------------"));
    }

    void dialogOperationOpensItsDialogOnceAndReusesIt()
    {
        auto w = makeWindow();
        int created = 0;
        bool progressShown = false;
        // A plain widget stands in for the real dialog. The factory counts its calls, writes one
        // line to the listing and reports progress as a dialog reading its input would.
        w->setDialogFactory([&](int code, MarlixState& s, QWidget* main) -> QWidget* {
            ++created;
            s.Listing("dialog " + std::to_string(code));
            // Fed by the platform while the dialog reads its input.
            platform.progress(0.5);
            // Half done shows as 500, so the bar runs to 1000. The state is noted here because the
            // bar is hidden again by the time runCompute returns.
            progressShown = !w->ProgressBar->isHidden() && w->ProgressBar->value() == 500;
            auto* d = new QWidget(main, Qt::Dialog);
            // Closing the widget frees it, which is what later makes the window forget it and ask
            // the factory again.
            d->setAttribute(Qt::WA_DeleteOnClose);
            return d;
        });
        w->selectFromMenu(10);
        w->chooseInputFile(path("a.lmk"));
        w->chooseOutputFile(path("links.qmx"));
        QVERIFY(w->runCompute());
        QVERIFY(progressShown);
        QVERIFY(w->ProgressBar->isHidden());
        QCOMPARE(w->operationDialogs().size(), 1);
        // The dialog is still open, so the second run takes it up again. The factory is not
        // called, but the run gets its own closing line, which makes two.
        QVERIFY(w->runCompute());
        QCOMPARE(created, 1);
        QStringList l = listingLines(*w);
        QCOMPARE(l.count("dialog 10"), 1);
        QCOMPARE(l.count("-----------------"), 2);
        QVERIFY(l.indexOf("dialog 10") < l.indexOf("-----------------"));

        // Closed (and freed), the dialog is created anew the next time.
        w->operationDialogs().first()->close();
        // The deletion waits for the event loop, so the list does not empty at once.
        QTRY_COMPARE(w->operationDialogs().size(), 0);
        QVERIFY(w->runCompute());
        QCOMPARE(created, 2);
    }

    void settingsWrittenAtCloseAndReadAtStart()
    {
        {
            auto w = makeWindow();
            w->DecimalCommaItem->trigger();
            QCOMPARE(w->state().DecimalChar, ',');
            // With a decimal comma, a comma between values could no longer be told from one inside
            // a number, so the separator changes as well.
            QCOMPARE(w->state().ListSeparator, ';');
            w->ViewListingClick();
            w->listing()->setGeometry(120, 80, 500, 400);
            // Settings are written on closing. The next block reads the file after the window is
            // gone.
            QVERIFY(w->close());
        }
        const QString iniName = path("cfg/Marlix.ini");
        {
            const TIniFile ini(iniName.toStdString());
            QCOMPARE(ini.ReadString("Config", "DecimalChar", ""), std::string(","));
            const auto wp = ParseWindowPlacement(ini.ReadString("WinPos", "lmkLstF", ""));
            QVERIFY(wp.has_value());
            QCOMPARE(wp->showCmd, 1);
            // The main window's place is stored too, next to the listing's.
            QVERIFY(ParseWindowPlacement(ini.ReadString("WinPos", "MarlixF", "")).has_value());
        }
        {
            auto w = makeWindow();
            QCOMPARE(w->state().DecimalChar, ',');
            QVERIFY(w->DecimalCommaItem->isChecked());
            QCOMPARE(w->listing()->geometry(), QRect(120, 80, 500, 400));
            // The names are written in another letter case on purpose and must still be found. The
            // window is not closed afterwards, since closing would store its own decimal character
            // over this one.
            w->IniFile()->WriteString("Config", "decimalchar", "x");
            w->IniFile()->WriteString("style", "NAME", "Fusion");
            w->IniFile()->WriteString("Config", "WebSite", "https://example.org/");
        }
        {
            auto w = makeWindow();
            // The x is neither a point nor a comma, so the start falls back to the point and the
            // comma separator that goes with it.
            QCOMPARE(w->state().DecimalChar, '.');
            QCOMPARE(w->state().ListSeparator, ',');
            QCOMPARE(activeStyleName(), QStringLiteral("Fusion"));
            QVERIFY(w->WebSiteItem->isEnabled());
        }
        setActiveStyle(kDefaultStyleName);
    }

    void dimHeaderItemIsSavedAtCloseAndRestoredAtStart()
    {
        const QString iniName = path("cfg/Marlix.ini");
        // The first round starts from the default, off, and switches on. The second finds it on
        // from the file and switches off, so both values are saved and read back.
        for (const bool on : {true, false}) {
            {
                auto w = makeWindow();
                QCOMPARE(w->DimHeaderItem->isChecked(), !on);
                QCOMPARE(w->state().DimHeader, !on);
                QVERIFY(w->DimHeaderItem->isCheckable());
                QMenu* options = nullptr;
                // The menu is found by its text, so the test also holds if the order of the menus
                // changes.
                for (QAction* a : w->menuBar()->actions())
                    if (a->text() == QStringLiteral("Options"))
                        options = a->menu();
                QVERIFY(options && options->actions().contains(w->DimHeaderItem));
                w->DimHeaderItem->trigger();
                QCOMPARE(w->DimHeaderItem->isChecked(), on);
                QCOMPARE(w->state().DimHeader, on);
                // The setting must also be in the number format that the state gives out, not just
                // in its own field.
                QCOMPARE(w->state().numberFormat().dimHeader, on);
                QVERIFY(w->close());
            }
            const TIniFile ini(iniName.toStdString());
            QCOMPARE(ini.ReadString("Config", "DimHeader", ""), std::string(on ? "1" : "0"));
        }
        auto w = makeWindow();
        QVERIFY(!w->DimHeaderItem->isChecked());
        QVERIFY(!w->state().DimHeader);
    }

    void fullPrecisionItemIsSavedAtCloseAndReachesTheWriters()
    {
        const QString iniName = path("cfg/Marlix.ini");
        // The first number needs all 17 digits to be read back as the same value, and the second
        // is small enough to lose nearly everything when rounded to five decimals.
        writeFile(path("fish.lmk"), "LM=3\r\n0.30000000000000004 2.41948565601877E-004\r\n3 4\r\n5 6\r\nID=fish1\r\n");
        // As with the header setting, the first round switches on from the default and the second
        // switches off what the first one saved.
        for (const bool on : {true, false}) {
            {
                auto w = makeWindow();
                QCOMPARE(w->FullPrecisionItem->isChecked(), !on);
                QCOMPARE(w->FullPrecisionItem->objectName(), QStringLiteral("FullPrecisionItem"));
                QVERIFY(w->FullPrecisionItem->isCheckable());
                QMenu* options = nullptr;
                for (QAction* a : w->menuBar()->actions())
                    if (a->text() == QStringLiteral("Options"))
                        options = a->menu();
                QVERIFY(options && options->actions().contains(w->FullPrecisionItem));
                w->FullPrecisionItem->trigger();
                QCOMPARE(w->state().numberFormat().fullPrecision, on);

                w->selectFromMenu(7);
                w->chooseInputFile(path("fish.lmk"));
                w->chooseOutputFile(path("plain.lmk"));
                QVERIFY2(w->runCompute(), qPrintable(w->lastError()));
                // Cutting at CR leaves the LF at the front of the next piece, so piece 1 is the
                // line after LM=3 with a line feed before it. In full precision the exponent is
                // written out, 2.41948565601877E-004 becoming 0.000241948565601877; otherwise both
                // numbers have five decimals.
                QCOMPARE(readFile(path("plain.lmk")).split('\r').at(1),
                         on ? QByteArray("\n0.30000000000000004 0.000241948565601877")
                            : QByteArray("\n0.30000 0.00024"));
                QVERIFY(w->close());
            }
            const TIniFile ini(iniName.toStdString());
            QCOMPARE(ini.ReadString("Config", "Precision", ""), std::string(on ? "full" : "fixed"));
        }
        auto w = makeWindow();
        QVERIFY(!w->FullPrecisionItem->isChecked());
        QVERIFY(!w->state().FullPrecision);
    }

    void mainWindowStaysPutOverThreeStarts()
    {
        const QString iniName = path("cfg/Marlix.ini");
        {
            auto w = makeWindow();
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w.get()));
            // Moves the window away from where it would open by default, so that a place restored
            // from the file can be told from a fresh one.
            w->move(100, 120);
            QApplication::processEvents();
            QVERIFY(w->close());
        }
        std::string placement;
        QRect geometry;
        for (int start = 0; start < 3; ++start) {
            auto w = makeWindow();
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w.get()));
            QApplication::processEvents();
            // Start 0 gives the values to compare with; starts 1 and 2 must match them. If saving
            // and restoring treated the window frame differently, the window would creep a little
            // further each time, and this would show it.
            if (start > 0)
                QCOMPARE(w->geometry(), geometry);
            geometry = w->geometry();
            QVERIFY(w->close());
            const TIniFile ini(iniName.toStdString());
            if (start > 0)
                QCOMPARE(ini.ReadString("WinPos", "MarlixF", ""), placement);
            placement = ini.ReadString("WinPos", "MarlixF", "");
        }
        // Without this, an entry that was never written would pass, as empty equals empty.
        QVERIFY(!placement.empty());
    }

    void stylesDialogCancelKeepsTheStoredStyle()
    {
        auto w = makeWindow();
        w->show();
        auto drive = [](const char* button) {
            // Set up before the dialog opens, because WindowsStyleClick does not return until the
            // dialog is closed. The timer then fires inside the dialog's own event loop and does
            // the clicking.
            QTimer::singleShot(0, [button] {
                auto* d = qobject_cast<TAvailableStylesF*>(QApplication::activeModalWidget());
                QVERIFY(d);
                d->AvailableStylesCombo->setCurrentText("Fusion");
                // The preview comes first so that Cancel has a change to take back.
                QTest::mouseClick(d->PreviewBtn, Qt::LeftButton);
                QTest::mouseClick(d->findChild<QPushButton*>(button), Qt::LeftButton);
            });
        };
        drive("CancelBitBtn");
        w->WindowsStyleClick();
        // After Cancel, both the stored name and the style in use must be the ones from before the
        // preview.
        QCOMPARE(w->IniFile()->ReadString("Style", "Name", ""), std::string("Iceberg Classico"));
        QCOMPARE(activeStyleName(), QStringLiteral("Iceberg Classico"));
        // The main window must take input again once the dialog is gone.
        QVERIFY(w->isEnabled());
        drive("OKBtn");
        w->WindowsStyleClick();
        QCOMPARE(w->IniFile()->ReadString("Style", "Name", ""), std::string("Fusion"));
        setActiveStyle(kDefaultStyleName);
    }

    void droppedFileBecomesTheInput()
    {
        writeFile(path("drop.lmk"), "LM=1\r\n1 2\r\n");
        auto w = makeWindow();
        w->show();
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path("drop.lmk"))});
        // A separate event for each drop, since an event object keeps its accepted state after it
        // has been sent.
        QDropEvent early(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.get(), &early);
        QVERIFY(w->state().InputFileName.empty());  // no operation chosen yet
        // An operation has to be chosen first; from here on the same file is taken.
        w->selectFromList(1);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.get(), &enter);
        // Qt delivers a real drop only to a widget that has accepted the drag on entering, so this
        // answer matters as much as the drop.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.get(), &drop);
        QCOMPARE(QString::fromStdString(w->state().InputFileName), path("drop.lmk"));
        QCOMPARE(w->InputFileLabel->text(), path("drop.lmk"));
    }
};

MARLIX_UI_TEST(MainWindowTest);

#include "marlixu_test.moc"
