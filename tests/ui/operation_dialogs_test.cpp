// The operation dialogs driven through their widgets: each writes its file
// and listing lines, and refuses what it must.

#include "ui_test_registry.h"

#include "ui/dialogbase.h"
#include "ui/operation_dialogs.h"
#include "ui/qtplatform.h"

#include "model/lmkcnst.h"
#include "model/platform.h"
#include "model/specimen.h"
#include "shell/marlix_globals.h"
#include "shell/operation_table.h"
#include "shell/settings.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>
#include <optional>

using namespace marlix;
using namespace marlix::ui;

namespace {

// MARLIX_TEST_DATA_DIR has to be a string literal supplied by the build, because QStringLiteral
// works on literals alone. The tests read and copy from this directory; what they write goes to
// the temporary directory of the running test.
const QString kData = QStringLiteral(MARLIX_TEST_DATA_DIR);

// A file that can't be opened gives the same empty array as an empty file. A test that must tell
// the two apart asks QFile::exists as well.
QByteArray readFile(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed QVERIFY in here returns from this helper, not from the test that called it: the failure
// is recorded and the test runs on. The bytes go out untranslated, and the file is closed when f
// leaves scope, so a dialog opened afterwards reads the full content.
void writeFile(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The result keeps its dot: "out/two.csv" gives ".CSV", and a name without a dot gives an empty
// string.
std::string upperExt(const QString& name)
{
    const int dot = name.lastIndexOf('.');
    return dot < 0 ? std::string() : name.mid(dot).toUpper().toStdString();
}

/// Clicks the check box of a row, with the given keys held.
void clickTick(QTreeWidget* list, int row, Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    // visualItemRect answers in viewport coordinates, so the click goes to the viewport and not to
    // the list itself. Eight pixels in from the left edge and halfway down the row is where the
    // check box is expected. The list must be shown and the row visible, or the rectangle is no
    // use as a target.
    const QRect r = list->visualItemRect(list->topLevelItem(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, keys, QPoint(r.left() + 8, r.center().y()));
}

bool ticked(QTreeWidget* list, int row)
{
    // A partly checked row counts as not ticked.
    return list->topLevelItem(row)->checkState(0) == Qt::Checked;
}

// Gives one column from top to bottom in the present order of the rows, so a single comparison
// checks both content and order. Nothing is trimmed, which is why expected names such as " a.tif"
// carry their leading space.
QStringList texts(QTreeWidget* list, int column = 0)
{
    QStringList t;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        t.append(list->topLevelItem(i)->text(column));
    return t;
}

// Replaces the selection through the items instead of by mouse, so no tick can change on the way.
void selectRows(QTreeWidget* list, std::initializer_list<int> rows)
{
    list->clearSelection();
    for (int r : rows)
        list->topLevelItem(r)->setSelected(true);
}

}  // namespace

// Runs each operation dialog as a user would: copy input files, open() the dialog, work its child
// widgets by object name, then check the output bytes, the listing and the messages. Qt Test calls
// initTestCase once, init before every test and cleanupTestCase at the end. The platform and the
// state live through the whole run, while the directory, listing and file dialog answers are
// renewed for each test. Dialogs are held in a QPointer, which turns null when the dialog is
// deleted, so QTRY_VERIFY(!w) waits for a dialog that closes itself.
class OperationDialogsTest : public QObject {
    Q_OBJECT

    QtPlatform platform;
    // Replaced in init(); letting go of the old object removes that directory and its files, so no
    // test sees the output of another.
    std::unique_ptr<QTemporaryDir> dir;
    // One state serves all tests. choose() rewrites the operation code and file names, and init()
    // the decimal character and listing sink. A test that sets any other field has to put it back,
    // as is done with IniFile.
    MarlixState state;
    QStringList listing;
    // Answers for the file dialogs that the operation dialogs ask for, used from the front. A
    // nullopt stands for a cancelled dialog, and so does a queue that has run out.
    std::vector<std::optional<std::string>> sideAnswers;
    // Gets one title per request, cancelled ones included, so an empty list proves that no file
    // was asked for.
    QStringList sideTitles;

    QString path(const QString& name) const { return dir->filePath(name); }

    void copyData(const QString& from, const QString& to)
    {
        // QFile::copy neither creates directories nor overwrites a file, so the parent is made
        // first and each target name can be used once per test.
        QDir().mkpath(QFileInfo(path(to)).path());
        QVERIFY(QFile::copy(kData + '/' + from, path(to)));
    }

    // Puts the operation and both files into the state, which the dialog is then created from. For
    // input ".../img/a.tif" the extension becomes ".TIF" and the directory ".../img". It must run
    // before createOperationDialog.
    void choose(int code, const QString& input, const QString& output)
    {
        state.OptCode = code;
        state.InputFileName = input.toStdString();
        state.OutputFileName = output.toStdString();
        state.InputExtension = upperExt(input);
        state.OutputExtension = upperExt(output);
        state.InputDirectory = QFileInfo(input).path().toStdString();
        state.OutputDirectory = QFileInfo(output).path().toStdString();
    }

    QWidget* open(int code, const QString& input, const QString& output)
    {
        choose(code, input, output);
        // With no parent the dialog is a window of its own and no other widget will delete it.
        // Each test therefore waits for it to delete itself, closes it or deletes it.
        QWidget* w = createOperationDialog(code, state, nullptr);
        if (w)
            w->show();
        return w;
    }

    // Searches all descendants of w for the object name and the type T, by default a push button.
    // A miss returns null, and the warning names the child before the caller uses the pointer.
    template <typename T = QPushButton>
    static T* child(QWidget* w, const char* name)
    {
        T* c = w->findChild<T*>(name);
        if (!c)
            qWarning("no child %s", name);
        return c;
    }

    // The platform keeps its messages over the whole run, so errors() skips those counted in
    // init(). With 3 messages before a test and 5 now, it returns the last two.
    qsizetype shownBefore = 0;
    QStringList errors() const { return platform.shownMessages().mid(shownBefore); }

private slots:
    void initTestCase()
    {
        platform.setUnattended(true);
        setPlatform(&platform);
        state.UserInterface = &platform;
        // Stands in for the file dialog: it records the title, then hands out and removes the
        // first queued answer. It captures this, so it has to be taken out again while the test
        // object still lives.
        setSideFileDialog([this](const FileDialogSettings& s, const std::string&, bool) {
            sideTitles.append(QString::fromUtf8(s.title.data(), static_cast<qsizetype>(s.title.size())));
            if (sideAnswers.empty())
                return std::optional<std::string>();
            auto a = sideAnswers.front();
            sideAnswers.erase(sideAnswers.begin());
            return a;
        });
    }

    void cleanupTestCase()
    {
        // Both hooks refer to this object or its members and must be gone before it is destroyed.
        setSideFileDialog(nullptr);
        setPlatform(nullptr);
    }

    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        listing.clear();
        sideAnswers.clear();
        sideTitles.clear();
        state.setDecimalChar('.');
        state.Listing = [this](std::string_view line) {
            // A string_view need not end in a null character, so its length is passed along.
            listing.append(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
        };
        shownBefore = platform.shownMessages().size();
    }

    void buildLmkFileListsSortsMovesAndWrites()
    {
        // Two images with extensions in different case, plus a text file that must stay out of the
        // list: hence two rows below. The out directory doesn't exist yet and is made just before
        // Create.
        QDir().mkpath(path("img"));
        writeFile(path("img/b.JPG"), "x");
        writeFile(path("img/a.tif"), "x");
        writeFile(path("img/notes.txt"), "x");
        QPointer<QWidget> w = open(toInt(OpCode::BuildLmkFile), path("img/a.tif"), path("out/new.lmk"));
        QVERIFY(w);
        auto* list = child<QTreeWidget>(w, "ListView");
        QCOMPARE(w->windowTitle(), path("img") + " image files");
        QCOMPARE(child<QLabel>(w, "FNlabel")->text(), QStringLiteral("new.lmk"));
        // Different directories: the names get their path.
        QVERIFY(child<QCheckBox>(w, "IncludePathCB")->isChecked());
        QCOMPARE(list->topLevelItemCount(), 2);
        child(w, "SortBtn")->click();
        QCOMPARE(texts(list), (QStringList{" a.tif", " b.JPG"}));
        QVERIFY(ticked(list, 0) && ticked(list, 1));

        // Ctrl on a tick gives every selected row the same tick.
        selectRows(list, {0, 1});
        // Both rows are ticked and selected, so one Ctrl click on row 1 unticks the two of them
        // and keeps the selection. The plain click on row 0 that follows changes that row alone.
        clickTick(list, 1, Qt::ControlModifier);
        QVERIFY(!ticked(list, 0) && !ticked(list, 1));
        QVERIFY(list->topLevelItem(0)->isSelected() && list->topLevelItem(1)->isSelected());
        clickTick(list, 0);
        QVERIFY(ticked(list, 0) && !ticked(list, 1));

        // The first row selected: Up moves nothing; the second alone moves.
        child(w, "MoveUpBtn")->click();
        QCOMPARE(texts(list), (QStringList{" a.tif", " b.JPG"}));
        // Ticks b again, so that both files are written and the listing counts 2.
        clickTick(list, 1);
        selectRows(list, {1});
        child(w, "MoveUpBtn")->click();
        QCOMPARE(texts(list), (QStringList{" b.JPG", " a.tif"}));
        QVERIFY(list->topLevelItem(0)->isSelected());
        QVERIFY(ticked(list, 0));
        // The box was ticked because input and output directories differ. With it off, the IMAGE
        // lines hold the bare names.
        child<QCheckBox>(w, "IncludePathCB")->setChecked(false);

        QDir().mkpath(path("out"));
        child(w, "CreateBtn")->click();
        QTRY_VERIFY(!w);
        // The order is that of the list after the move, b before a, not the sorted one.
        QCOMPARE(readFile(path("out/new.lmk")), QByteArray("LM=0\r\nIMAGE=b.JPG\r\nLM=0\r\nIMAGE=a.tif\r\n"));
        QVERIFY(listing.contains("@H..... Create lmk file ....."));
        QVERIFY(listing.contains("2 image files selected"));
        QVERIFY(errors().isEmpty());
    }

    void buildLmkFileRefusesNothingTicked()
    {
        writeFile(path("a.tif"), "x");
        QPointer<QWidget> w = open(toInt(OpCode::BuildLmkFile), path("a.tif"), path("new.lmk"));
        // Input and output share a directory here, so the names need no path and the box starts
        // unticked.
        QVERIFY(!child<QCheckBox>(w, "IncludePathCB")->isChecked());
        child(w, "SelectNoneBtn")->click();
        child(w, "CreateBtn")->click();
        QCOMPARE(errors(), QStringList{"No files selected, nothing to do."});
        QVERIFY(w && w->isVisible());
        QCOMPARE(readFile(path("new.lmk")), QByteArray());
        w->close();
    }

    void addVariableTrimsWritesAndHides()
    {
        copyData("AddVariable/three.lmk", "three.lmk");
        QPointer<QWidget> w = open(toInt(OpCode::AddVariable), path("three.lmk"), path("out.lmk"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Add variable"));
        auto* name = child<QLineEdit>(w, "VariableEdit");
        auto* value = child<QLineEdit>(w, "ValueEdit");
        // Blanks alone count as an empty name: Create refuses and writes no file.
        name->setText("  ");
        value->setText("1");
        child(w, "CreateBtn")->click();
        QCOMPARE(errors(), QStringList{"Variable field is blank."});
        QVERIFY(!QFile::exists(path("out.lmk")));

        // The field still holds the two blanks, so the typed text adds to them. Create trims all
        // of it to "sex" and puts the trimmed text back into the field.
        QTest::keyClicks(name, " sex ");
        value->setText(" 1\t");
        child(w, "CreateBtn")->click();
        QCOMPARE(name->text(), QStringLiteral("sex"));
        QCOMPARE(value->text(), QStringLiteral("1"));
        QCOMPARE(readFile(path("out.lmk")), readFile(kData + "/AddVariable/expected_sex_1.lmk"));
        QVERIFY(listing.contains("Field: sex=1"));
        // Only hidden: shown again with the texts last typed.
        QVERIFY(w && !w->isVisible());
        w->show();
        QCOMPARE(name->text(), QStringLiteral("sex"));
        // This dialog hides after Create instead of deleting itself, so waiting for a null pointer
        // would time out and the test has to delete it.
        delete w.data();
    }

    void appendFilesJoinsTickedFilesWithGroupFiles()
    {
        for (const char* f : {"a_four.lmk", "b_empty.lmk", "c_two.lmk", "notes.txt"})
            copyData(QStringLiteral("appendFiles/lmk/") + f, QStringLiteral("in/") + f);
        QPointer<QWidget> w = open(toInt(OpCode::AppendFiles), path("in/a_four.lmk"), path("out/all.lmk"));
        auto* list = child<QTreeWidget>(w, "CheckListBox");
        QCOMPARE(w->windowTitle(), path("in") + " .LMK files");
        child(w, "SortBtn")->click();
        QCOMPARE(texts(list), (QStringList{" a_four.lmk", " b_empty.lmk", " c_two.lmk"}));
        QCOMPARE(child<QLabel>(w, "GroupNFNlab")->text(), QStringLiteral("No group N file"));

        QDir().mkpath(path("out"));
        // Five answers for five clicks: group N gets n0.qmx, a cancel, then n.qmx; group ID gets a
        // cancel, then id.qmx. The cancel drops n0.qmx, which is why that file must not exist at
        // the end.
        sideAnswers = {path("out/n0.qmx").toStdString(), std::nullopt, path("out/n.qmx").toStdString(), std::nullopt,
                       path("out/id.qmx").toStdString()};
        child(w, "GroupNbtn")->click();
        QCOMPARE(child<QLabel>(w, "GroupNFNlab")->text(), QStringLiteral("Group N = n0.qmx"));
        // Cancelled, the label says there is none, and none is written.
        child(w, "GroupNbtn")->click();
        QCOMPARE(child<QLabel>(w, "GroupNFNlab")->text(), QStringLiteral("No group N file"));
        child(w, "GroupNbtn")->click();
        QCOMPARE(child<QLabel>(w, "GroupNFNlab")->text(), QStringLiteral("Group N = n.qmx"));
        child(w, "GroupIDbtn")->click();  // cancelled
        QCOMPARE(child<QLabel>(w, "GroupIDFnLab")->text(), QStringLiteral("No group ID file"));
        child(w, "GroupIDbtn")->click();
        QCOMPARE(child<QLabel>(w, "GroupIDFnLab")->text(), QStringLiteral("Group ID = id.qmx"));
        QCOMPARE(sideTitles.size(), 5);
        QCOMPARE(sideTitles.last(), QStringLiteral("QMX output file"));

        // c before b, and b left out.
        selectRows(list, {2});
        // Row 2 is c_two; moving it up leaves b_empty in row 2, which is the row excluded next.
        // Excluding unticks a row but keeps it in the list.
        child(w, "MoveUpBtn")->click();
        selectRows(list, {2});
        child(w, "ExcludeBtn")->click();
        QCOMPARE(texts(list), (QStringList{" a_four.lmk", " c_two.lmk", " b_empty.lmk"}));
        QVERIFY(!ticked(list, 2));
        child(w, "CreateBtn")->click();
        QTRY_VERIFY(!w);
        // One count per ticked file in list order, 4 and then 2, which add up to the 6 specimens
        // in the listing.
        QCOMPARE(readFile(path("out/n.qmx")),
                 QByteArray("\" Group N file for file: ") + path("out/all.lmk").toUtf8() + "\r\n1 2 1 0\r\n4\r\n2\r\n");
        const QByteArray out = readFile(path("out/all.lmk"));
        QVERIFY(out.startsWith("LM=3\r\n"));
        QVERIFY(out.contains("LM3=2\r\n"));
        QVERIFY(listing.contains("2 files combined"));
        QVERIFY(listing.contains("A total of 6 specimens."));
        QVERIFY(QFile::exists(path("out/id.qmx")));
        QVERIFY(!QFile::exists(path("out/n0.qmx")));
    }

    void appendFilesRefusesAnEmptyList()
    {
        // The text file is alone in its directory and does not get into the list, so there is
        // nothing to join.
        copyData("appendFiles/lmk/notes.txt", "in/notes.txt");
        QPointer<QWidget> w = open(toInt(OpCode::AppendFiles), path("in/notes.txt"), path("in/all.lmk"));
        child(w, "CreateBtn")->click();
        QCOMPARE(errors(), QStringList{"No files, nothing to do."});
        QVERIFY(w && w->isVisible());
        w->close();
    }

    void deleteSpecimensUnticksMovesAndWrites()
    {
        copyData("deleteSpecimens/five.lmk", "five.lmk");
        QPointer<QWidget> w = open(toInt(OpCode::DeleteSpecimens), path("five.lmk"), path("out.lmk"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Delete specimens"));
        auto* list = child<QTreeWidget>(w, "ListView");
        QCOMPARE(texts(list), (QStringList{"1", "2", "3", "4", "5"}));
        QCOMPARE(texts(list, 1).mid(2), (QStringList{"Left wing", "3", "4"}));
        QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("a.jpg"));
        QCOMPARE(child<QLabel>(w, "nLab")->text(), QStringLiteral("n = 5"));
        QCOMPARE(child<QLabel>(w, "pLab")->text(), QStringLiteral("p = 3"));
        // The dialog keeps its specimens to itself while it waits.

        clickTick(list, 1);
        clickTick(list, 3);
        selectRows(list, {4});
        // Four clicks bring row 4 to the top, since the selection travels with the row. The fifth
        // finds it there and must change nothing.
        for (int i = 0; i < 5; ++i)
            child(w, "MoveUpBtn")->click();
        QCOMPARE(texts(list), (QStringList{"5", "1", "2", "3", "4"}));

        // Rows are matched to the file by position: no loading after a move.
        child(w, "LoadBtn")->click();
        QCOMPARE(errors(), QStringList{"Cannot load file after list reordered."});
        // No title recorded means the refusal comes before any file is asked for.
        QVERIFY(sideTitles.isEmpty());

        child(w, "CreateBtn")->click();
        QTRY_VERIFY(!w);
        // The list reads 5, 1, 2, 3, 4 with 2 and 4 unticked, so 5, 1, 3 are written in that
        // order.
        QCOMPARE(readFile(path("out.lmk")), readFile(kData + "/deleteSpecimens/expected_5_1_3.lmk"));
        const int at = static_cast<int>(listing.indexOf("New order of specimens:"));
        QVERIFY(at >= 0);
        QCOMPARE(listing.mid(at + 1, 2), (QStringList{"2 <-- deleted", "4 <-- deleted"}));
    }

    void deleteSpecimensLoadsAKeepDeleteFile()
    {
        copyData("deleteSpecimens/four.lmk", "four.lmk");
        copyData("deleteSpecimens/keep_1_0_1_2.qmx", "keep.qmx");
        copyData("deleteSpecimens/keep_two_columns.qmx", "two.qmx");
        QPointer<QWidget> w = open(toInt(OpCode::DeleteSpecimens), path("four.lmk"), path("out.lmk"));
        auto* list = child<QTreeWidget>(w, "ListView");
        // The two-column file comes first and must be refused with the ticks left as they were;
        // the second file is then loaded by the same button.
        sideAnswers = {path("two.qmx").toStdString(), path("keep.qmx").toStdString()};
        child(w, "LoadBtn")->click();
        QCOMPARE(errors(), QStringList{"Keep/delete file must have 1 column."});
        QCOMPARE(list->topLevelItemCount(), 4);
        QVERIFY(ticked(list, 1));
        child(w, "LoadBtn")->click();
        QCOMPARE(sideTitles.last(), QStringLiteral("Load keep/delete file"));
        // Two of the four rows lose their tick, so n falls to 2 and the output holds two LM=
        // lines.
        QVERIFY(ticked(list, 0) && !ticked(list, 1) && ticked(list, 2) && !ticked(list, 3));
        QCOMPARE(child<QLabel>(w, "nLab")->text(), QStringLiteral("n = 2"));
        QCOMPARE(child<QLabel>(w, "FileLabel")->toolTip(), QStringLiteral("keep.qmx"));
        child(w, "CreateBtn")->click();
        QTRY_VERIFY(!w);
        QCOMPARE(readFile(path("out.lmk")).count("LM="), 2);
    }

    void dialogComesBackWhereItWasClosed()
    {
        copyData("deleteSpecimens/four.lmk", "four.lmk");
        TIniFile ini(path("Marlix.ini").toStdString());
        // The state holds a pointer to a local object, so it is cleared before the test returns.
        state.IniFile = &ini;
        QPointer<QWidget> w = open(toInt(OpCode::DeleteSpecimens), path("four.lmk"), path("out.lmk"));
        w->setGeometry(60, 50, 520, 430);
        // Read back instead of assumed, because the window may not take the requested geometry
        // exactly, for instance when its minimum size is larger.
        const QRect placed = w->geometry();
        w->close();
        // The first dialog must be gone before the stored position is checked and a second one is
        // opened from it.
        QTRY_VERIFY(!w);
        QVERIFY(ini.ValueExists("WinPos", "DeleteSpecimensF"));
        QVERIFY(QFile::exists(path("out.lmk")) == false);
        w = open(toInt(OpCode::DeleteSpecimens), path("four.lmk"), path("out.lmk"));
        QCOMPARE(w->geometry(), placed);
        w->close();
        state.IniFile = nullptr;
    }

    void convertWritesTheChosenFormat()
    {
        copyData("ConvertLmkFileu/two.lmk", "two.lmk");
        QPointer<QWidget> w = open(toInt(OpCode::ConvertLmkFile), path("two.lmk"), path("two.csv"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Convert lmk/qmx file"));
        QVERIFY(!child<QGroupBox>(w, "QMXgroupBox")->isEnabled());
        QVERIFY(child<QLabel>(w, "Label2")->text().startsWith("Number of specimens = "));
        auto* qmxBox = child<QGroupBox>(w, "QMXgroupBox");
        child<QCheckBox>(w, "SeparateMatricesCB")->setChecked(true);
        // The group box is disabled for .csv output, so isEnabled() would be false for everything
        // inside it. isEnabledTo(qmxBox) leaves the box out of account and shows the check box's
        // own state.
        QVERIFY(child<QCheckBox>(w, "oneperlineCB")->isEnabledTo(qmxBox));
        child<QCheckBox>(w, "oneperlineCB")->setChecked(true);
        // Unticking this must also untick and disable the dependent box, so that no hidden choice
        // stays behind.
        child<QCheckBox>(w, "SeparateMatricesCB")->setChecked(false);
        QVERIFY(!child<QCheckBox>(w, "oneperlineCB")->isEnabledTo(qmxBox) && !child<QCheckBox>(w, "oneperlineCB")->isChecked());
        child<QRadioButton>(w, "QMXrowlabelsBox_1")->setChecked(true);
        child(w, "CreateBtn")->click();
        QTRY_VERIFY(!w);
        QCOMPARE(readFile(path("two.csv")), readFile(kData + "/ConvertLmkFileu/two_id_labels.csv"));
        QVERIFY(listing.contains("Convert to .CSV file format."));
        QVERIFY(listing.contains("File saved."));
    }

    void convertOfAnUnreadableInputLeavesNoDialog()
    {
        // LM=2 calls for two points, and the second, "x y", is not numeric.
        writeFile(path("bad.lmk"), "LM=2\n1 2\nx y\n");
        choose(toInt(OpCode::ConvertLmkFile), path("bad.lmk"), path("out.qmx"));
        bool raised = false;
        try {
            // The exception leaves the function before it returns a widget, so there is nothing to
            // close. Only a MarlixError is caught; any other exception fails the test.
            createOperationDialog(toInt(OpCode::ConvertLmkFile), state, nullptr);
        } catch (const MarlixError&) {
            raised = true;
        }
        QVERIFY(raised);
    }

    void splitQmxFollowsTheMemo()
    {
        copyData("splitQmxFile/five_rows.qmx", "five.qmx");
        QPointer<QWidget> w = open(toInt(OpCode::SplitQmxFile), path("five.qmx"), path("out.qmx"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Split QMX file by rows"));
        auto* memo = child<QPlainTextEdit>(w, "Memo");
        auto* create = child(w, "CreateBtn");
        // The memo starts with a single group of all 5 rows, a valid split, so Create is enabled
        // from the start.
        QCOMPARE(memo->toPlainText(), QStringLiteral("5"));
        QCOMPARE(child<QLabel>(w, "nRowsLab")->text(), QStringLiteral("5 rows"));
        QCOMPARE(child<QLabel>(w, "nColsLab")->text(), QStringLiteral("4 cols"));
        QCOMPARE(child<QLabel>(w, "nMxsLab")->text(), QStringLiteral("1 matrix"));
        QVERIFY(create->isEnabled());

        // 5 rows less 4 leaves 1 without a group, and Create stays disabled until every row has
        // one.
        memo->setPlainText("4");
        QCOMPARE(child<QLabel>(w, "nLeftLab")->text(), QStringLiteral("Num. to be allocated = 1"));
        QVERIFY(!create->isEnabled());
        memo->setPlainText("3\nx");
        QVERIFY(!create->isEnabled());
        memo->clear();
        // Typed with two Returns, the text has an empty line between 3 and 2. It counts as no
        // group: the sum is 3 + 2 = 5 in 2 matrices.
        QTest::keyClicks(memo, "3");
        QTest::keyClick(memo, Qt::Key_Return);
        QTest::keyClick(memo, Qt::Key_Return);
        QTest::keyClicks(memo, "2");
        QCOMPARE(child<QLabel>(w, "nSumLab")->text(), QStringLiteral("Sum = 5"));
        QCOMPARE(child<QLabel>(w, "nMxsLab")->text(), QStringLiteral("2 matrices"));
        QVERIFY(create->isEnabled());
        create->click();
        QTRY_VERIFY(!w);
        QByteArray expected = readFile(kData + "/splitQmxFile/five_rows_3_2.qmx");
        // The output names its input file, whose path differs on each run, so the expected file
        // has a marker in that place.
        expected.replace("@INPUT@", path("five.qmx").toUtf8());
        QCOMPARE(readFile(path("out.qmx")), expected);
        const int at = static_cast<int>(listing.indexOf("Split the QMX file into group sizes:"));
        QCOMPARE(listing.mid(at + 1, 2), (QStringList{"  1      3", "  3      2"}));
    }

    void splitLmkLoadsAndChecksGroupFiles()
    {
        copyData("splitLmkFile/ten.lmk", "ten.lmk");
        copyData("splitLmkFile/group_n_4_6.qmx", "g46.qmx");
        copyData("splitLmkFile/group_n_total_9.qmx", "g9.qmx");
        QPointer<QWidget> w = open(toInt(OpCode::SplitLmkFile), path("ten.lmk"), path("out.lmk"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Split LMK file by specimens"));
        auto* memo = child<QPlainTextEdit>(w, "Memo");
        QCOMPARE(child<QLabel>(w, "nSpecimensLab")->text(), QStringLiteral("10 specimens"));
        // The first file adds up to 9 for 10 specimens, so it is refused and the memo keeps its
        // "10". The second gives 4 + 6 = 10 and replaces the memo text.
        sideAnswers = {path("g9.qmx").toStdString(), path("g46.qmx").toStdString()};
        child(w, "LoadGroupNbtn")->click();
        QCOMPARE(errors(), QStringList{"Group N file total = 9.\nShould be = 10."});
        QCOMPARE(memo->toPlainText(), QStringLiteral("10"));
        child(w, "LoadGroupNbtn")->click();
        QCOMPARE(sideTitles.last(), QStringLiteral("QMX Group N file"));
        QCOMPARE(memo->toPlainText(), QStringLiteral("4\n6"));
        child(w, "CreateBtn")->click();
        QTRY_VERIFY(!w);
        // Each group gets a file of its own, numbered from 01 after the chosen name; out.lmk
        // itself is not written.
        QCOMPARE(readFile(path("out_01.lmk")), readFile(kData + "/splitLmkFile/ten_01.lmk"));
        QCOMPARE(readFile(path("out_02.lmk")), readFile(kData + "/splitLmkFile/ten_02.lmk"));
        QVERIFY(!QFile::exists(path("out.lmk")));
        QVERIFY(listing.contains("Submatrix 2 saved to file: " + path("out_02.lmk")));
    }

    void computeAreaWritesTheChosenPolygon()
    {
        copyData("ComputerAreau/squares.lmk", "squares.lmk");
        QPointer<QWidget> w = open(toInt(OpCode::ComputeArea), path("squares.lmk"), path("areas.qmx"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Compute areas & perimeter"));
        auto* list = child<QTreeWidget>(w, "LMCheckListBox");
        QCOMPARE(texts(list), (QStringList{"LM_1", "LM_2", "LM_3", "LM_4"}));
        QCOMPARE(child<QLabel>(w, "NumSpecimensLbl")->text(), QStringLiteral("3"));
        QCOMPARE(child<QLabel>(w, "FNlabel")->text(), path("areas.qmx"));

        // Two landmarks make no area; nothing is written.
        child(w, "Button1")->click();
        clickTick(list, 0);
        clickTick(list, 1);
        child(w, "ComputeAreas")->click();
        QCOMPARE(errors(), QStringList{"Less than 3 landmarks, no area to compute."});
        QVERIFY(!QFile::exists(path("areas.qmx")));
        QVERIFY(w && w->isVisible());

        // 1, 3, 2, 4 crosses itself; moved back to 1, 2, 3, 4 it is the square.
        child(w, "Button2")->click();
        selectRows(list, {2});
        child(w, "MoveUpBtn")->click();
        QCOMPARE(texts(list), (QStringList{"LM_1", "LM_3", "LM_2", "LM_4"}));
        selectRows(list, {1});
        child(w, "MoveDnBtn")->click();
        child(w, "ComputeAreas")->click();
        QTRY_VERIFY(!w);
        // Line ends are made equal on both sides, so this comparison checks the content and not
        // whether lines end in CRLF.
        QCOMPARE(readFile(path("areas.qmx")).replace("\r\n", "\n"),
                 readFile(kData + "/ComputerAreau/squares_areas.qmx").replace("\r\n", "\n"));
        QVERIFY(listing.contains("Areas & perimeters written to: areas.qmx"));
    }
};

MARLIX_UI_TEST(OperationDialogsTest);

#include "operation_dialogs_test.moc"
