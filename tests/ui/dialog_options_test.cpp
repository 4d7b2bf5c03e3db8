// The dialogs hand back the options their Create runs with, and for the same
// choices the dialog and the command line write the same bytes.

#include "ui_test_registry.h"

#include "support/cli_runner.h"
#include "ui/dialogbase.h"
#include "ui/operation_dialogs.h"
#include "ui/qtext.h"
#include "ui/qtplatform.h"

#include "model/platform.h"
#include "operations/AddVariable.h"
#include "operations/appendFiles.h"
#include "operations/ComputerAreau.h"
#include "operations/ConvertLmkFileu.h"
#include "operations/buildLMKfile.h"
#include "operations/file_entries.h"
#include "operations/deleteSpecimens.h"
#include "operations/deletelandmarks.h"
#include "operations/splitLmkFile.h"
#include "operations/splitQmxFile.h"
#include "shell/marlix_globals.h"
#include "shell/operation_table.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace marlix;
using namespace marlix::ui;

namespace {

const QString kData = QStringLiteral(MARLIX_TEST_DATA_DIR);

// A file that cannot be opened reads as empty, the same as an empty one, so a caller that compares
// two files must also check that the bytes are not empty.
QByteArray readFile(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

template <typename T = QWidget>
T* child(QWidget* w, const char* name)
{
    // The search goes through the whole widget tree and matches type and object name. Callers use
    // the result unchecked, so the warning names the missing child in the log before a null
    // pointer is used.
    T* c = w->findChild<T*>(name);
    if (!c)
        qWarning("no child %s", name);
    return c;
}

// Rows are zero-based places in the list as it stands at the call. Call this before moveToTop,
// which shifts the rows: {1, 3} means the second and fourth entries only while the list is in its
// first order.
void untick(QWidget* w, const char* list, std::initializer_list<int> rows)
{
    auto* l = child<QTreeWidget>(w, list);
    for (int r : rows)
        l->topLevelItem(r)->setCheckState(0, Qt::Unchecked);
}

// Selects just one row and presses Up once for each place above it, relying on the row staying
// selected as it moves. With row 3 of 1,2,3,4 the three clicks give 4,1,2,3; the other rows keep
// their order.
void moveToTop(QWidget* w, const char* list, const char* upButton, int row)
{
    auto* l = child<QTreeWidget>(w, list);
    l->clearSelection();
    l->topLevelItem(row)->setSelected(true);
    for (int i = 0; i < row; ++i)
        child<QPushButton>(w, upButton)->click();
}

/// True when the dialog hands back `expected` as its options.
template <class Options>
bool handsBack(QWidget* w, const Options& expected)
{
    // The cast gives null for a null widget or for a dialog that hands back another options type,
    // and both count as a mismatch.
    const auto* dialog = dynamic_cast<const OptionsDialog<Options>*>(w);
    return dialog && dialog->options() == expected;
}

/// One operation, one set of choices: the input, the command line's
/// arguments between the command and the names, the same choices made in
/// the dialog, and the options the dialog must hand back for them.
struct Case {
    const char* what;
    OpCode code;
    const char* input;  // under tests/data; or, with `siblings`, the first of them
    // A bare file name. Both runs write it, each in its own folder, and its suffix also becomes
    // the output extension in the dialog's state.
    const char* output;
    std::vector<std::string> cli;
    // Runs on the shown dialog, before the options are compared and before Create is clicked.
    std::function<void(QWidget*)> choose;
    std::function<bool(QWidget*)> options;
    /// Files made beside the input (a directory of images).
    std::vector<const char*> siblings = {};
    /// Fixtures copied beside the input, from the input's fixture folder.
    std::vector<const char*> beside = {};
    /// The files written, when they are not `output` itself.
    std::vector<const char*> written = {};
};

}  // namespace

class DialogOptionsTest : public QObject {
    Q_OBJECT

    QtPlatform platform;

private slots:
    void initTestCase()
    {
        platform.setUnattended(true);
    }

    // Runs each case twice on the same input, first through the command line and then through the
    // dialog, and compares the dialog's options before Create and the written bytes after it.
    void dialogAndCommandLineAgree()
    {
        const Case cases[] = {
            {"convert", OpCode::ConvertLmkFile, "ConvertLmkFileu/two.lmk", "out.qmx",
             {"convert", "--use-scale", "--labels", "id"},
             [](QWidget* w) {
                 child<QCheckBox>(w, "UseScaleCB")->setChecked(true);
                 child<QRadioButton>(w, "QMXrowlabelsBox_1")->setChecked(true);
             },
             [](QWidget* w) { return handsBack(w, ops::ConvertLmkFileOptions{true, true, false, false}); }},
            {"area", OpCode::ComputeArea, "ComputerAreau/squares.lmk", "areas.qmx",
             {"area", "--landmarks", "4,1,2"},
             [](QWidget* w) {
                 // Row 2 is landmark 3 and row 3 is landmark 4, so the list becomes 4,1,2,3 with 3
                 // unticked. The options hold just the ticked numbers, in list order: 4,1,2.
                 untick(w, "LMCheckListBox", {2});
                 moveToTop(w, "LMCheckListBox", "MoveUpBtn", 3);
             },
             [](QWidget* w) { return handsBack(w, ops::ComputeAreaOptions{std::vector<int>{4, 1, 2}, false}); }},
            {"delete specimens", OpCode::DeleteSpecimens, "deleteSpecimens/five.lmk", "out.lmk",
             {"delete-specimens", "--keep", "5,1,3"},
             [](QWidget* w) {
                 // Unticks specimens 2 and 4, then lifts 5 to the top, giving 5,1,2,3,4.
                 untick(w, "ListView", {1, 3});
                 moveToTop(w, "ListView", "MoveUpBtn", 4);
             },
             [](QWidget* w) {
                 // Unticked specimens stay in these options, marked false at their place in the
                 // list, while the command line names just the kept ones. Both forms must lead to
                 // the same file.
                 return handsBack(w, ops::DeleteSpecimensOptions{{{5, true}, {1, true}, {2, false}, {3, true}, {4, false}}});
             }},
            {"delete landmarks", OpCode::DeleteLandmarks, "ui/ring12.lmk", "fewer.lmk",
             {"delete-landmarks", "--keep", "5,1,3,6,7,8,9,10,11,12"},
             [](QWidget* w) {
                 // Landmarks 2 and 4 are unticked and 5 goes first. Unlike the specimens, dropped
                 // landmarks are left out of the options altogether.
                 untick(w, "ListView", {1, 3});
                 moveToTop(w, "ListView", "MoveUpBtn", 4);
             },
             [](QWidget* w) {
                 return handsBack(w, ops::DeleteLandmarksOptions{std::vector<int>{5, 1, 3, 6, 7, 8, 9, 10, 11, 12}});
             }},
            {"add variable", OpCode::AddVariable, "AddVariable/three.lmk", "out.lmk",
             {"add-variable", "--name", "Sex", "--value", "1"},
             [](QWidget* w) {
                 child<QLineEdit>(w, "VariableEdit")->setText("Sex");
                 child<QLineEdit>(w, "ValueEdit")->setText("1");
             },
             [](QWidget* w) { return handsBack(w, ops::AddVariableOptions{"Sex", "1"}); }},
            {"split qmx", OpCode::SplitQmxFile, "splitQmxFile/five_rows.qmx", "out.qmx",
             {"split-qmx", "--sizes", "2,3"},
             [](QWidget* w) { child<QPlainTextEdit>(w, "Memo")->setPlainText("2\n3"); },
             [](QWidget* w) {
                 // Sets one field and leaves the others at their defaults, so the comparison also
                 // fails if the dialog changes an option nobody touched.
                 ops::SplitQmxFileOptions expected;
                 expected.memo = std::vector<std::string>{"2", "3"};
                 return handsBack(w, expected);
             }},
            // --only ticks and orders as the dialog's ticks and Up button do.
            {"append", OpCode::AppendFiles, "appendFiles/lmk/a_four.lmk", "all.lmk",
             {"append", "--only", "c_two.lmk,a_four.lmk"},
             [](QWidget* w) {
                 // The rows are a_four, b_empty, c_two. Unticking row 1 and lifting row 2 gives
                 // c_two, a_four, b_empty, the last one unticked but still in the options.
                 untick(w, "CheckListBox", {1});
                 moveToTop(w, "CheckListBox", "MoveUpBtn", 2);
             },
             [](QWidget* w) {
                 return handsBack(w, ops::AppendFilesOptions{
                                         {{"c_two.lmk", true}, {"a_four.lmk", true}, {"b_empty.lmk", false}}, "", ""});
             },
             {},
             {"b_empty.lmk", "c_two.lmk"}},
            {"split lmk", OpCode::SplitLmkFile, "splitLmkFile/ten.lmk", "part.lmk",
             {"split-lmk", "--sizes", "4,,6"},
             [](QWidget* w) { child<QPlainTextEdit>(w, "Memo")->setPlainText("4\n\n6"); },
             [](QWidget* w) {
                 ops::SplitLmkFileOptions expected;
                 expected.memo = std::vector<std::string>{"4", "", "6"};
                 return handsBack(w, expected);
             },
             {},
             {},
             {"part_01.lmk", "part_02.lmk"}},
            // Both Sort buttons order as --sort does: only ASCII letters are upper-cased.
            {"build lmk, sorted", OpCode::BuildLmkFile, nullptr, "new.lmk", {"build-lmk", "--sort"},
             [](QWidget* w) { child<QPushButton>(w, "SortBtn")->click(); },
             [](QWidget* w) {
                 ops::FileEntries sorted;
                 // Upper-cased, the names start with A, B, C and then the underscore, whose code
                 // 0x5F is above that of C, 0x43. The two accented names come last and keep their
                 // byte order, 0x89 before 0xA9, since their letters are not folded.
                 for (const char* name : {"a.tif", "b.JPG", "C.tif", "_d.tif", "\xC3\x89.tif", "\xC3\xA9.tif"})
                     sorted.push_back({name, true});
                 return handsBack(w, ops::BuildLmkFileOptions{sorted, true});
             },
             {"\xC3\xA9.tif", "b.JPG", "_d.tif", "C.tif", "\xC3\x89.tif", "a.tif"}},
        };
        for (const Case& c : cases) {
            // A new directory for each case, removed at the end of the round, so no case can pick
            // up another's files.
            QTemporaryDir dir;
            QString input;
            // The fixture is copied and the runs work on the copy. A case with siblings skips this
            // branch, which is why its input may be null.
            if (c.siblings.empty()) {
                input = dir.filePath(QFileInfo(QString(c.input)).fileName());
                QVERIFY(QFile::copy(kData + '/' + c.input, input));
                const QString folder = QFileInfo(kData + '/' + c.input).path();
                for (const char* name : c.beside)
                    QVERIFY(QFile::copy(folder + '/' + name, dir.filePath(name)));
            }
            QVERIFY(QDir(dir.path()).mkpath("images"));
            for (const char* name : c.siblings) {
                // The names are stored as UTF-8 bytes, so they are decoded as such to get the
                // accented letters right in the file system.
                QFile image(dir.filePath(QString("images/") + QString::fromUtf8(name)));
                QVERIFY(image.open(QIODevice::WriteOnly) && image.write("x") == 1);
                // The first image made, not the first in sorted order, stands for the directory:
                // here the accented name ending in byte 0xA9.
                if (input.isEmpty())
                    input = image.fileName();
            }
            // Two folders let both runs use the same output name without one overwriting the
            // other.
            QVERIFY(QDir(dir.path()).mkpath("cli") && QDir(dir.path()).mkpath("dialog"));

            // The full call is --quiet --yes, the case's arguments, the input and the output, for
            // example: --quiet --yes area --landmarks 4,1,2 input output.
            std::vector<std::string> args = c.cli;
            args.push_back(toFileName(input));
            args.push_back(dir.filePath(QString("cli/") + c.output).toStdString());
            args.insert(args.begin(), {"--quiet", "--yes"});
            const marlix::test::CliResult cli = marlix::test::runCli(args);
            QVERIFY2(cli.status == 0, (std::string(c.what) + ": " + cli.err).c_str());

            // Set before the dialog is made and taken back after it is deleted, so that the dialog
            // has this platform for its whole life.
            setPlatform(&platform);
            MarlixState state;
            state.UserInterface = &platform;
            state.setDecimalChar('.');
            // Listing lines are dropped, as there is no listing window here.
            state.Listing = [](std::string_view) {};
            const QString output = dir.filePath(QString("dialog/") + c.output);
            state.OptCode = toInt(c.code);
            state.InputFileName = toFileName(input);
            state.OutputFileName = output.toStdString();
            // Extensions are kept with the dot and in capitals: two.lmk gives .LMK.
            state.InputExtension = "." + QFileInfo(input).suffix().toUpper().toStdString();
            state.OutputExtension = "." + QFileInfo(output).suffix().toUpper().toStdString();
            state.InputDirectory = toFileName(QFileInfo(input).path());
            state.OutputDirectory = QFileInfo(output).path().toStdString();
            state.CurrentDirectory = dir.path().toStdString();
            // There is no parent, so the dialog must be freed below. The QPointer turns null if
            // the dialog deletes itself on closing.
            QPointer<QWidget> w = createOperationDialog(toInt(c.code), state, nullptr);
            QVERIFY2(w, c.what);
            w->show();
            c.choose(w);
            // Must come before the click on Create, which may close and free the dialog.
            QVERIFY2(c.options(w), c.what);
            auto* create = w->findChild<QPushButton*>("CreateBtn");
            // A dialog without a CreateBtn has its button under the name ComputeAreas. The first
            // lookup uses findChild directly, so its failure prints no warning.
            if (!create)
                create = child<QPushButton>(w, "ComputeAreas");
            create->click();
            // A dialog that is only hidden on close ("Add variable") is freed here.
            QTRY_VERIFY2(!w || !w->isVisible(), c.what);
            // Does nothing when the dialog has already deleted itself, since the pointer is null
            // by then.
            delete w.data();
            setPlatform(nullptr);
            std::vector<const char*> names = c.written;
            if (names.empty())
                names.push_back(c.output);
            for (const char* name : names) {
                const QByteArray written = readFile(dir.filePath(QString("dialog/") + name));
                // The check for empty bytes matters: if neither run wrote the file, two empty
                // results would otherwise compare as equal.
                QVERIFY2(!written.isEmpty() && written == readFile(dir.filePath(QString("cli/") + name)),
                         (std::string(c.what) + ": " + name).c_str());
            }
        }
    }
};

MARLIX_UI_TEST(DialogOptionsTest);

#include "dialog_options_test.moc"
