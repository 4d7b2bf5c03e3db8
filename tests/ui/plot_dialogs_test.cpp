// The plot dialogs driven with real mouse events on their plots.

#include "ui_test_registry.h"

#include "support/cli_runner.h"

#include "ui/dialogbase.h"
#include "ui/plot/plotdialog.h"
#include "ui/qtplatform.h"
#include "ui/plot/plotdialogs.h"
#include "ui/plot/plotwidget.h"

#include "model/lmkcomm.h"
#include "model/platform.h"
#include "operations/MakeLinksFile.h"
#include "operations/MakeSlidersFile.h"
#include "operations/MakeSym.h"
#include "operations/UnbendSpecimens.h"
#include "shell/marlix_globals.h"
#include "shell/settings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

using namespace marlix;
using namespace marlix::ui;

namespace {

class RecordingPlatform : public Platform {
public:
    // The view is copied into a std::string first, because fromStdString() takes a string, not a
    // view.
    void showError(std::string_view message) override { errors.append(QString::fromStdString(std::string(message))); }
    bool askYesNo(std::string_view) override { return yes; }
    void beep() override { ++beeps; }
    QStringList errors;
    int beeps = 0;
    // The answer to every question; the tests here leave it at true.
    bool yes = true;
};

// A file that cannot be opened gives an empty array, so a comparison with the expected bytes fails
// and shows the difference without a separate existence check.
QByteArray readFile(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The directory macro must expand to a string literal, since it is joined to "/ui/" by literal
// concatenation at compile time.
QString dataFile(const char* name)
{
    return QStringLiteral(MARLIX_TEST_DATA_DIR "/ui/") + name;
}

// Converts the plot mapping's own pixel type to the one QTest's mouse functions take.
QPoint at(PixelPoint p)
{
    return {p.x, p.y};
}

}  // namespace

// Each test builds a state with setUpState(), opens a dialog on it through its factory function,
// makes it visible with shown() and then works it by mouse, keyboard or widget calls. Results are
// checked in labels, in the painted picture and in the files written. init() gives every test a
// fresh directory, ini file and recorder, so nothing carries over from one test to the next.
class PlotDialogsTest : public QObject {
    Q_OBJECT

    RecordingPlatform rec;
    // The platform that was active before the test; init() stores it and cleanup() puts it back.
    Platform* saved = nullptr;
    // Holds the copied input, the outputs and the ini file of one test; replacing it in init()
    // deletes the previous directory with its contents.
    std::unique_ptr<QTemporaryDir> dir;
    // The dialogs are created with a reference to this object, so a dialog should be closed before
    // setUpState() replaces it.
    std::unique_ptr<MarlixState> state;
    // The lines the operations report, collected through the state's Listing callback and emptied
    // by setUpState().
    QStringList listing;
    // The state keeps only a raw pointer to this, so a test that wants another ini file must set
    // it before calling setUpState().
    std::unique_ptr<TIniFile> ini;

    /// The dialog hands back `expected`, and the command line run with `args`
    /// on the same input writes "cli-" and the output's name (compared with
    /// the dialog's file after its Create).
    template <class Options>
    void handsBackWhatTheCommandLineWrites(QWidget* d, const Options& expected, std::vector<std::string> args)
    {
        // A cross-cast from the widget to the options interface; it gives null if the dialog does
        // not offer this Options type. A failing QVERIFY here returns from this helper only, and
        // the calling test runs on, though it is marked as failed.
        const auto* dialog = dynamic_cast<const OptionsDialog<Options>*>(d);
        QVERIFY(dialog);
        QVERIFY(dialog->options() == expected);
        // The call is assembled around the given arguments: for the links test it becomes --quiet
        // make-links --links 1-2,3-7, then the input path, then the path of cli-links.qmx.
        args.insert(args.begin(), "--quiet");
        args.push_back(state->InputFileName);
        // Only the file name gets the prefix, so the command line's output lies beside the
        // dialog's in the same directory and neither overwrites the other.
        args.push_back(dir->filePath("cli-" + QFileInfo(QString::fromStdString(state->OutputFileName)).fileName())
                           .toStdString());
        const auto cli = marlix::test::runCli(args);
        // The command's error text becomes the failure message, which tells more than a bare
        // status.
        QVERIFY2(cli.status == 0, cli.err.c_str());
    }

    // Builds a new state the way the main window would have it after the user chose an input and
    // an output. The input is copied into the test's directory, so the operations never touch the
    // shared data files. It can be called several times in one test.
    void setUpState(const char* input, const char* output)
    {
        state = std::make_unique<MarlixState>();
        // Keeps the part after the last slash, so an input given with a subfolder still lands
        // directly in the temporary directory.
        const QString in = dir->filePath(QString::fromLatin1(input).section('/', -1));
        // QFile::copy() refuses to overwrite, so without this a second call with the same input
        // would fail; the looping tests make such calls.
        QFile::remove(in);
        QVERIFY(QFile::copy(dataFile(input), in));
        state->InputFileName = in.toStdString();
        state->OutputFileName = dir->filePath(output).toStdString();
        // Extensions are kept with the dot and in upper case: ring12.lmk gives ".LMK".
        state->InputExtension = "." + QFileInfo(in).suffix().toUpper().toStdString();
        state->OutputExtension = "." + QFileInfo(output).suffix().toUpper().toStdString();
        state->CurrentDirectory = dir->path().toStdString();
        listing.clear();
        // The line is a view, so it is copied before it is stored; the callback appends to this
        // object's list.
        state->Listing = [this](std::string_view line) { listing.append(QString::fromStdString(std::string(line))); };
        state->IniFile = ini.get();
        state->UserInterface = &rec;
    }

    // Looks up a widget by type and object name at any depth below `w`. A missing child ends the
    // whole run through qFatal(), so callers use the result without a null check. Renaming a
    // widget in a dialog therefore shows up here.
    template <typename T>
    T* child(QWidget* w, const char* name)
    {
        T* c = w->findChild<T*>(name);
        if (!c)
            qFatal("no child %s", name);
        return c;
    }

    // Shows the dialog and lets its pending events run before returning the plot, so that layout
    // and painting have taken place when a test reads pixels or landmark positions. A window that
    // is not exposed in time only gives a warning; the test goes on.
    PaintBox* shown(QWidget* dialog)
    {
        dialog->show();
        if (!QTest::qWaitForWindowExposed(dialog))
            qWarning("dialog not exposed");
        QApplication::processEvents();
        return child<PaintBox>(dialog, "PaintBox");
    }

    /// True once the dialog has closed and freed itself.
    static bool gone(const QPointer<QWidget>& d)
    {
        // deleteLater() only posts an event that normally waits for an event loop. Sending the
        // deferred deletions here carries them out now, after which the QPointer of a freed dialog
        // is null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return d.isNull();
    }

    // Where landmark `i` is drawn now. Landmarks are numbered from 1 and the pixel list from 0, so
    // landmark 7 is entry 6; 0 must not be passed. The mapping is read on each call, so the answer
    // follows a resize or a change of specimen.
    static QPoint lm(PaintBox* box, int i) { return at(box->mapping()->pixels()[static_cast<std::size_t>(i - 1)]); }

    // Presses at the first point, moves to each later one and releases at the last. With two
    // points that is press, one move, release, so the end point also gets a move event before the
    // release. The path must not be empty.
    static void drag(PaintBox* box, const QList<QPoint>& path)
    {
        QTest::mousePress(box, Qt::LeftButton, {}, path.front());
        for (int i = 1; i < path.size(); ++i)
            QTest::mouseMove(box, path[i]);
        QTest::mouseRelease(box, Qt::LeftButton, {}, path.back());
    }

    /// Right-clicks at `p`, then chooses the entry of the popup that opened.
    static QString rightClickChoose(PaintBox* box, QPoint p)
    {
        QTest::mousePress(box, Qt::RightButton, {}, p);
        QTest::mouseRelease(box, Qt::RightButton, {}, p);
        QApplication::processEvents();
        // The popup has to be open without blocking, since this line runs after the click has
        // returned. The result is empty when no menu opened, and "PopupMenu:Delete link" for a
        // menu of that name with that first entry.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return {};
        // The first entry is the one chosen, whatever else the menu holds.
        QAction* action = menu->actions().front();
        const QString name = menu->objectName();
        action->trigger();
        menu->close();
        QApplication::processEvents();
        return name + ":" + action->text();
    }

private slots:
    // Qt Test calls this before each test function. The directory comes first because the ini
    // file's path lies inside it.
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        ini = std::make_unique<TIniFile>(dir->filePath("marlix.ini").toStdString());
        saved = &platform();
        // Assigning a fresh recorder clears the errors and the beep count left by the previous
        // test.
        rec = RecordingPlatform();
        setPlatform(&rec);
        // No replacement for the file dialog is installed; a test that needs one sets its own.
        setSideFileDialog(nullptr);
    }

    // Qt Test calls this after each test function, a failed one included, so the recorder and any
    // file dialog callback that refers to a test's local variables are taken out again.
    void cleanup()
    {
        setPlatform(saved);
        setSideFileDialog(nullptr);
        state.reset();
    }

    // Adds, repeats and deletes links with the mouse, then checks the file against both fixed
    // bytes and the command line's output.
    void linksByDragging()
    {
        setUpState("ring12.lmk", "links.qmx");
        QPointer<QWidget> d = createMakeLinksDialog(*state, nullptr);
        QCOMPARE(d->windowTitle(), QString("Make link file"));
        PaintBox* box = shown(d);
        auto* count = child<QLabel>(d, "nLinksLab");
        auto* message = child<QLabel>(d, "MessageLab");
        QCOMPARE(count->text(), QString("No links"));

        drag(box, {lm(box, 7), lm(box, 3)});
        QCOMPARE(count->text(), QString("Num. links = 1"));
        QCOMPARE(rec.beeps, 1);  // passing over the end landmark
        // The same link drawn the other way round counts as a duplicate: a link is kept with the
        // smaller number first, so 7 to 3 and 3 to 7 are both 3 7.
        drag(box, {lm(box, 3), lm(box, 7)});
        QCOMPARE(message->text(), QString("Duplicate link"));
        QCOMPARE(count->text(), QString("Num. links = 1"));
        // Released on empty space or on the start: nothing.
        drag(box, {lm(box, 1), QPoint(2, 2)});
        drag(box, {lm(box, 1), lm(box, 1)});
        QCOMPARE(count->text(), QString("Num. links = 1"));
        // Together with 3 7 the list is now 3 7, 1 2, 5 6, in the order of drawing; the deletions
        // below depend on that order.
        drag(box, {lm(box, 2), lm(box, 1)});
        drag(box, {lm(box, 5), lm(box, 6)});
        QCOMPARE(count->text(), QString("Num. links = 3"));

        // A right click on the link 3 7 deletes it; elsewhere, the newest goes.
        QCOMPARE(rightClickChoose(box, (lm(box, 3) + lm(box, 7)) / 2), QString("PopupMenu:Delete link"));
        QCOMPARE(count->text(), QString("Num. links = 2"));
        // The lower left corner is away from the links, so the other menu opens and the newest
        // link, 5 6, goes. Only 1 2 is left.
        QCOMPARE(rightClickChoose(box, QPoint(1, box->height() - 2)), QString("LastPopupMenu:Delete last link"));
        QCOMPARE(count->text(), QString("Num. links = 1"));

        // Drawn again, 3 7 now comes after 1 2, which is the order expected in the options and in
        // the file.
        drag(box, {lm(box, 7), lm(box, 3)});
        handsBackWhatTheCommandLineWrites(d, ops::MakeLinksOptions{"", {{1, 2}, {3, 7}}},
                                          {"make-links", "--links", "1-2,3-7"});
        QTest::mouseClick(child<QPushButton>(d, "CreateBtn"), Qt::LeftButton);
        QVERIFY(gone(d));
        // In the header line the second number counts the rows and the third the columns: two
        // links of two landmarks each give "1 2 2 0". Lines end in CR LF.
        QCOMPARE(readFile(dir->filePath("links.qmx")), QByteArray("\" links file\r\n1 2 2 0\r\n1 2\r\n3 7\r\n"));
        QCOMPARE(readFile(dir->filePath("cli-links.qmx")), readFile(dir->filePath("links.qmx")));
        QVERIFY(listing.contains("Links:"));
    }

    // Checks that a refused Create leaves the dialog open and usable, with its link still in
    // place.
    void createRefusedWhileAnotherOperationRuns()
    {
        setUpState("ring12.lmk", "links.qmx");
        QPointer<QWidget> d = createMakeLinksDialog(*state, nullptr);
        PaintBox* box = shown(d);
        drag(box, {lm(box, 7), lm(box, 3)});
        {
            // The object marks an operation as running on this state for as long as it lives; the
            // braces end it before the checks and the second click.
            const OperationRun other(*state);
            QTest::mouseClick(child<QPushButton>(d, "CreateBtn"), Qt::LeftButton);
        }
        QCOMPARE(rec.errors, QStringList("Another operation is still running."));
        QVERIFY(!gone(d));
        // The refusal must come before the output is opened, or an empty file would be left here.
        QVERIFY(!QFile::exists(dir->filePath("links.qmx")));
        // Once the other has finished, the same click creates the file.
        QTest::mouseClick(child<QPushButton>(d, "CreateBtn"), Qt::LeftButton);
        QVERIFY(gone(d));
        QCOMPARE(readFile(dir->filePath("links.qmx")), QByteArray("\" links file\r\n1 1 2 0\r\n3 7\r\n"));
    }

    // Compares the picture before, during and after a drag that ends on empty space.
    void rubberBandInvertsAndRestores()
    {
        setUpState("ring12.lmk", "links.qmx");
        QWidget* d = createMakeLinksDialog(*state, nullptr);
        PaintBox* box = shown(d);
        const QImage plot = box->picture();
        const QPoint from = lm(box, 4);
        // Straight up or down from landmark 4 to half the height, so the band is a vertical line
        // and its midpoint is certain to lie on it.
        const QPoint to(from.x(), box->height() / 2);
        QTest::mousePress(box, Qt::LeftButton, {}, from);
        QTest::mouseMove(box, to);
        const QImage during = box->picture();
        const QPoint mid = (from + to) / 2;
        // The complement also flips the alpha byte, and the OR sets it back to opaque: white
        // ffffffff becomes 00000000 and then ff000000, which is black.
        QCOMPARE(during.pixel(mid), ~plot.pixel(mid) | 0xff000000u);  // inverted under the band
        // A pixel away from the band must not change.
        QCOMPARE(during.pixel(2, 2), plot.pixel(2, 2));
        QTest::mouseRelease(box, Qt::LeftButton, {}, to);
        // No link was made, so undoing the band has to bring back the whole picture exactly, not
        // just the pixels tested above.
        QCOMPARE(box->picture(), plot);
        d->close();
    }

    // A slider is drawn in one drag over three landmarks: the middle one becomes the semilandmark,
    // the first and last are its neighbours.
    void slidersByOneDrag()
    {
        setUpState("ring12.lmk", "sliders.qmx");
        QPointer<QWidget> d = createMakeSlidersDialog(*state, nullptr);
        PaintBox* box = shown(d);
        auto* count = child<QLabel>(d, "nSemiLab");
        auto* message = child<QLabel>(d, "MessageLab");
        QCOMPARE(count->text(), QString("No semilandmarks"));

        // Drawn from 12 to 10, the slider is still written as 10 11 12, with the lower end first.
        drag(box, {lm(box, 12), lm(box, 11), lm(box, 10)});
        QCOMPARE(count->text(), QString("Num. sliders = 1"));
        // Released on the semilandmark, or never over a second landmark: nothing.
        drag(box, {lm(box, 1), lm(box, 2), lm(box, 2)});
        drag(box, {lm(box, 1), QPoint(2, 2)});
        QCOMPARE(count->text(), QString("Num. sliders = 1"));
        // 11 is a semilandmark already.
        QTest::mousePress(box, Qt::LeftButton, {}, lm(box, 12));
        QTest::mouseMove(box, lm(box, 11));
        // The message has to appear while the button is still down, as soon as the pointer reaches
        // the landmark.
        QCOMPARE(message->text(), QString("Duplicate semi!"));
        QTest::mouseRelease(box, Qt::LeftButton, {}, lm(box, 11));
        // The same slider once more.
        drag(box, {lm(box, 10), lm(box, 11), lm(box, 12)});
        // The reversed path is recognised as the slider that already exists, so the count stays at
        // one.
        QCOMPARE(count->text(), QString("Num. sliders = 1"));
        drag(box, {lm(box, 3), lm(box, 4), lm(box, 5)});
        QCOMPARE(count->text(), QString("Num. sliders = 2"));
        // The semilandmarks are hollow: white inside, off the slider's lines.
        QCOMPARE(box->picture().pixelColor(lm(box, 11) + QPoint(0, 3)), QColor(Qt::white));
        // Landmark 1 belongs to no slider and is filled, so the same offset of three pixels below
        // its centre shows red.
        QCOMPARE(box->picture().pixelColor(lm(box, 1) + QPoint(0, 3)), QColor(Qt::red));

        // The midpoint of 4 and 5 lies on one of the lines of slider 3 4 5. Clicking one line
        // removes the slider as a whole, and 10 11 12 remains.
        QCOMPARE(rightClickChoose(box, (lm(box, 4) + lm(box, 5)) / 2), QString("PopupMenu:Delete link"));
        QCOMPARE(count->text(), QString("Num. sliders = 1"));
        handsBackWhatTheCommandLineWrites(d, ops::MakeSlidersOptions{"", {{10, 11, 12}}},
                                          {"make-sliders", "--sliders", "10:11:12"});
        QTest::mouseClick(child<QPushButton>(d, "CreateBtn"), Qt::LeftButton);
        QVERIFY(gone(d));
        QCOMPARE(readFile(dir->filePath("sliders.qmx")), QByteArray("\" Sliders file\r\n1 1 3 0\r\n10 11 12\r\n"));
        QCOMPARE(readFile(dir->filePath("cli-sliders.qmx")), readFile(dir->filePath("sliders.qmx")));
    }

    // Two open dialogs share one state, which has moved on to another input; the first must go on
    // drawing and using the specimens it was opened with.
    void twoPlotDialogsKeepTheirOwnSpecimens()
    {
        setUpState("ring12.lmk", "links.qmx");
        QWidget* links = createMakeLinksDialog(*state, nullptr);
        PaintBox* box = shown(links);
        // Resizes the first dialog and forces a repaint, so the mapping is worked out afresh for
        // that size. The lambda's deduced return type makes the result a copy, which later
        // repaints cannot alter.
        auto pixelsAt = [&](QSize size) {
            links->resize(size);
            QApplication::processEvents();
            box->repaint();
            return box->mapping()->pixels();
        };
        const QSize size(520, 420);
        // Resizing to the size a window already has does nothing, so each measurement goes through
        // another size first.
        pixelsAt(QSize(600, 500));
        const auto ring = pixelsAt(size);

        // A second plot dialog on other specimens, through the same state.
        const QString fish = dir->filePath("fish12.lmk");
        QFile::remove(fish);
        QVERIFY(QFile::copy(dataFile("fish12.lmk"), fish));
        state->InputFileName = fish.toStdString();
        state->OutputFileName = dir->filePath("sliders.qmx").toStdString();
        QWidget* sliders = createMakeSlidersDialog(*state, nullptr);
        shown(sliders);
        pixelsAt(QSize(600, 500));
        // Had the first dialog picked up the second's specimens, the same window size would now
        // give other pixel positions.
        QCOMPARE(pixelsAt(size), ring);

        sliders->close();
        QApplication::processEvents();
        pixelsAt(QSize(600, 500));
        // The same check once the second dialog is closed, in case closing it releases or resets
        // something the first still uses.
        QCOMPARE(pixelsAt(size), ring);
        // The output stays the main window's choice; choose the links file again.
        state->OutputFileName = dir->filePath("links.qmx").toStdString();
        drag(box, {lm(box, 2), lm(box, 1)});
        QTest::mouseClick(child<QPushButton>(links, "CreateBtn"), Qt::LeftButton);
        QCOMPARE(readFile(dir->filePath("links.qmx")), QByteArray("\" links file\r\n1 1 2 0\r\n1 2\r\n"));
    }

    // The factory function itself throws, so no dialog exists afterwards and there is nothing to
    // close. QFAIL is reached only if it returned normally.
    void slidersRefuseTooFewLandmarks()
    {
        setUpState("one1.lmk", "sliders.qmx");
        try {
            createMakeSlidersDialog(*state, nullptr);
            QFAIL("no refusal");
        } catch (const MarlixError& e) {
            QCOMPARE(QString(e.what()), QString("No landmarks, nothing to do.\nPerhaps need to convert curves or outlines?"));
        }
    }

    // Steps and types through the specimens of a two-specimen file and checks that edit, up-down
    // and plot stay in step.
    void previewSelector()
    {
        setUpState("ring12.lmk", "links.qmx");
        QWidget* d = createMakeLinksDialog(*state, nullptr);
        PaintBox* box = shown(d);
        auto* edit = child<QLineEdit>(d, "PreviewEdit");
        auto* updown = child<UpDown>(d, "PreviewUpDown");
        auto* preview = child<PreviewSelector>(d, "PreviewBox");
        // The position in specimen 1, kept to show that the plot changes with specimen 2 and comes
        // back exactly.
        const QPoint first = lm(box, 1);
        QCOMPARE(edit->text(), QString("1"));
        QTest::mouseClick(updown->upButton(), Qt::LeftButton);
        QCOMPARE(preview->current(), 2);
        QCOMPARE(edit->text(), QString("2"));
        QVERIFY(lm(box, 1) != first);  // specimen 2 is wider
        // With two specimens 0 and 3 are out of range and x is no number; each beeps once and
        // leaves specimen 2 in the plot.
        for (const char* text : {"0", "3", "x"}) {
            const int beeps = rec.beeps;
            edit->setText(text);
            QCOMPARE(rec.beeps, beeps + 1);
            QCOMPARE(preview->current(), 2);
        }
        const int beeps = rec.beeps;
        // Blank text is let through silently, as the user passes through it while replacing the
        // number.
        edit->setText("  ");
        QCOMPARE(rec.beeps, beeps);
        edit->setText("1");
        QCOMPARE(preview->current(), 1);
        // Typing a number must also move the up-down, or the next click on an arrow would step
        // from the old specimen.
        QCOMPARE(updown->position(), 1);
        QCOMPARE(lm(box, 1), first);
        d->close();
    }

    // Fills the pair grid by dragging landmarks from the list, moves some back, then checks the
    // colours, the clipboard and the file. Create is enabled only while there is at least one pair
    // and no row is half filled.
    void pairsByDragAndDrop()
    {
        setUpState("ring12.lmk", "pairs.qmx");
        QPointer<QWidget> d = createMakeSymDialog(*state, nullptr);
        QCOMPARE(d->windowTitle(), QString("Make symmetry file"));
        shown(d);
        auto* list = child<QListWidget>(d, "LMList");
        auto* grid = child<QTableWidget>(d, "StringGrid");
        auto* create = child<QPushButton>(d, "CreateBtn");
        // Nothing to write before the first drop.
        QVERIFY(!create->isEnabled());
        QVERIFY(!child<QPushButton>(d, "SaveReflBtn")->isEnabled());
        QCOMPARE(list->count(), 12);
        // Twelve landmarks make at most six pairs.
        QCOMPARE(grid->rowCount(), 6);
        QCOMPARE(child<QLabel>(d, "pLab")->text(), QString("p = 12"));
        QCOMPARE(child<QLabel>(d, "nLab")->text(), QString("n = 2"));
        QVERIFY(child<QPushButton>(d, "CopyPlotBtn")->isEnabled());

        // Drags the list entry with this text to a grid cell. A QVERIFY inside the lambda leaves
        // only the lambda, not the test.
        auto dragItem = [&](const QString& item, int row, int col) {
            const QList<QListWidgetItem*> found = list->findItems(item, Qt::MatchExactly);
            QVERIFY(found.size() == 1);
            const QPoint from = list->visualItemRect(found.front()).center();
            const QPoint cell = grid->visualRect(grid->model()->index(row, col)).center();
            QTest::mousePress(list->viewport(), Qt::LeftButton, {}, from);
            // A short move within the list starts the drag there. The next events go to the grid's
            // viewport, because each position is in the coordinates of the widget that receives
            // it.
            QTest::mouseMove(list->viewport(), from + QPoint(0, 10));
            QTest::mouseMove(grid->viewport(), cell);
            QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, cell);
        };
        dragItem("1", 0, 0);
        QVERIFY(!create->isEnabled());  // a row with only a left landmark
        dragItem("2", 0, 1);
        QVERIFY(create->isEnabled());
        // A landmark placed low moves up to the first free row.
        dragItem("3", 5, 0);
        QCOMPARE(grid->item(1, 0)->text(), QString("3"));
        // The label shows the cell under the pointer, not the row the landmark moved up to. Its
        // row counts from 1 and its column from 0, so row 5, column 0 reads 6,0.
        QCOMPARE(child<QLabel>(d, "rcLab")->text(), QString("rc=6,0"));
        dragItem("4", 1, 1);
        QCOMPARE(grid->item(1, 1)->text(), QString("4"));
        // Dropped on an occupied cell, the landmark there goes back to the list.
        dragItem("6", 1, 1);
        QCOMPARE(list->item(list->count() - 1)->text(), QString("4"));
        QCOMPARE(grid->item(1, 1)->text(), QString("6"));
        // Swaps 4 back in, so the second pair is 3 4 again and 6 is free.
        dragItem("4", 1, 1);
        QCOMPARE(list->item(list->count() - 1)->text(), QString("6"));
        // A landmark dragged back from the grid returns to the end of the list.
        dragItem("5", 2, 0);
        // Landmark 5 stands alone on the left of the third row, which makes the grid incomplete
        // and disables Create.
        QVERIFY(!create->isEnabled());
        const QPoint cell = grid->visualRect(grid->model()->index(2, 0)).center();
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseMove(grid->viewport(), cell + QPoint(0, 10));
        // The drop point is near the top of the list, yet the landmark is expected at the end.
        QTest::mouseMove(list->viewport(), QPoint(10, 10));
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(grid->item(2, 0)->text(), QString());
        QCOMPARE(list->item(list->count() - 1)->text(), QString("5"));
        QVERIFY(create->isEnabled());

        // Left landmarks red, right ones blue, the others black.
        auto* box = child<PaintBox>(d, "PaintBox");
        QCOMPARE(box->picture().pixelColor(lm(box, 1)), QColor(Qt::red));
        QCOMPARE(box->picture().pixelColor(lm(box, 2)), QColor(Qt::blue));
        QCOMPARE(box->picture().pixelColor(lm(box, 6)), QColor(Qt::black));

        // Copy plot: the same picture as on screen, as a bitmap and as SVG.
        QTest::mouseClick(child<QPushButton>(d, "CopyPlotBtn"), Qt::LeftButton);
        const QMimeData* copied = QApplication::clipboard()->mimeData();
        QVERIFY(copied && copied->hasImage());
        // A picture that went through the clipboard may come back in another pixel format, so it
        // is converted before the comparison.
        QCOMPARE(qvariant_cast<QImage>(copied->imageData()).convertToFormat(QImage::Format_RGB32), box->picture());
        QVERIFY(copied->data("image/svg+xml").contains("<svg"));

        handsBackWhatTheCommandLineWrites(d, ops::MakePairsOptions{{{1, 2}, {3, 4}}, ""},
                                          {"make-pairs", "--pairs", "1:2,3:4"});

        QTest::mouseClick(create, Qt::LeftButton);
        QVERIFY(gone(d));
        // "2L" stands for two columns with labels, which is why the line Left Right follows the
        // header.
        QCOMPARE(readFile(dir->filePath("pairs.qmx")),
                 QByteArray("\" output from sym\r\n1 2 2L 0\r\nLeft Right\r\n1 2\r\n3 4\r\n"));
        QCOMPARE(readFile(dir->filePath("cli-pairs.qmx")), readFile(dir->filePath("pairs.qmx")));
    }

    // Unticked landmarks are left out of the output and the order of the rows becomes the order of
    // the landmarks.
    void deleteAndReorderLandmarks()
    {
        setUpState("ring12.lmk", "fewer.lmk");
        QPointer<QWidget> d = createDeleteLandmarksDialog(*state, nullptr);
        QCOMPARE(d->windowTitle(), QString("Delete landmarks"));
        PaintBox* box = shown(d);
        auto* list = child<QTreeWidget>(d, "ListView");
        QCOMPARE(list->topLevelItemCount(), 12);
        QCOMPARE(list->topLevelItem(0)->text(0), QString(" LM_1"));
        QCOMPARE(child<QLabel>(d, "FNlabel")->text(), QString("fewer.lmk"));
        // Rows count from 0, so rows 1 and 3 are landmarks 2 and 4.
        list->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        list->topLevelItem(3)->setCheckState(0, Qt::Unchecked);
        // With new numbers an unticked landmark is a hollow blue circle.
        QCOMPARE(box->picture().pixelColor(lm(box, 2)), QColor(Qt::white));
        QCOMPARE(box->picture().pixelColor(lm(box, 3)), QColor(Qt::red));
        // A tick changed with Shift held goes to every selected row.
        list->clearSelection();
        for (int i : {6, 7, 8})
            list->topLevelItem(i)->setSelected(true);
        // The list needs the focus in an active window for the Shift key to count as held there.
        d->activateWindow();
        list->setFocus();
        QTest::keyPress(list, Qt::Key_Shift, Qt::ShiftModifier);
        list->topLevelItem(6)->setCheckState(0, Qt::Unchecked);
        QTest::keyRelease(list, Qt::Key_Shift, Qt::ShiftModifier);
        QCOMPARE(list->topLevelItem(8)->checkState(0), Qt::Unchecked);
        // Shift has been released, so although three rows are still selected, just this one is
        // ticked again.
        list->topLevelItem(6)->setCheckState(0, Qt::Checked);  // without Shift: that row only
        QCOMPARE(list->topLevelItem(7)->checkState(0), Qt::Unchecked);
        // Ticks everything again, so that exactly landmarks 2 and 4 are missing from the output
        // below.
        QTest::mouseClick(child<QPushButton>(d, "IncludeAllBtn"), Qt::LeftButton);
        list->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        list->topLevelItem(3)->setCheckState(0, Qt::Unchecked);

        list->clearSelection();
        list->topLevelItem(4)->setSelected(true);
        // Row 4 needs four steps to reach the top; the fifth click finds it there and must do
        // nothing.
        for (int i = 0; i < 5; ++i)
            QTest::mouseClick(child<QPushButton>(d, "MoveUpBtn"), Qt::LeftButton);
        QCOMPARE(list->topLevelItem(0)->text(0), QString(" LM_5"));
        QTest::mouseClick(child<QPushButton>(d, "CreateBtn"), Qt::LeftButton);
        QVERIFY(gone(d));

        const QByteArray out = readFile(dir->filePath("fewer.lmk"));
        // Twelve landmarks less two give LM=10. The first coordinates are those of landmark 5,
        // which was moved up, followed by those of landmark 1.
        QVERIFY2(out.startsWith("LM=10\r\n-50.00000 51.96200\r\n100.00000 0.00000\r\n"), out.left(40).constData());
        const int deleted = listing.indexOf("New order of landmarks:");
        QVERIFY(deleted >= 0);
        // The deleted landmarks are listed directly below the heading, in their old order.
        QCOMPARE(listing.mid(deleted + 1, 2), QStringList({" LM_2 <-- deleted", " LM_4 <-- deleted"}));
    }

    // The side panel must be wide enough for the longest row of a 30-landmark list, without a
    // horizontal scroll bar.
    void deleteLandmarksListShowsEveryRowWhole()
    {
        setUpState("long30.lmk", "fewer.lmk");
        QWidget* d = createDeleteLandmarksDialog(*state, nullptr);
        PaintBox* box = shown(d);
        auto* list = child<QTreeWidget>(d, "ListView");
        QCOMPARE(list->topLevelItemCount(), 30);
        QVERIFY(!list->horizontalScrollBar()->isVisible());
        for (int row = 0; row < 30; ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            const QRect cell = list->visualRect(index);
            const QString what = QString("%1: cell %2..%3 in %4").arg(index.data().toString()).arg(cell.left())
                                     .arg(cell.right()).arg(list->viewport()->width());
            // The size hint is the width the row needs for its whole text. Measured from the
            // cell's left edge, it has to end inside the viewport, or the text would be cut off.
            QVERIFY2(cell.left() >= 0 && cell.left() + list->sizeHintForIndex(index).width() <= list->viewport()->width(),
                     qPrintable(what));
        }
        // The plot gets what the panel leaves: the window less the panel and the margins.
        QCOMPARE(box->width(), d->frameGeometry().width() - child<QWidget>(d, "LeftPanel")->width() - 2 * 20);
        d->close();
    }

    // Follows the dialog's fixed order: curve points must be loaded before Unbend is enabled, and
    // unbending must be done before Create is.
    void unbendLoadsUnbendsAndWrites()
    {
        setUpState("fish12.lmk", "unbent.qmx");
        QPointer<QWidget> d = createUnbendDialog(*state, nullptr);
        QCOMPARE(d->windowTitle(), QString("Unbend specimens - 1.82"));
        PaintBox* box = shown(d);
        auto* unbend = child<QPushButton>(d, "UnbendBtn");
        auto* create = child<QPushButton>(d, "CreateBtn");
        QVERIFY(!unbend->isEnabled());
        QVERIFY(!create->isEnabled());
        QCOMPARE(child<QLabel>(d, "pLab")->text(), QString("p = 12"));
        QCOMPARE(child<QLabel>(d, "nLab")->text(), QString("n = 2"));

        // The replies are handed out in the order of the clicks: the curve file for the first
        // button, the links file for the second. A further file dialog would find the list empty.
        QList<QString> answers{dataFile("curve7.qmx"), dataFile("fishlinks.qmx")};
        QStringList titles;
        // Replaces the file dialog by a function that notes the title and returns the next reply.
        // It refers to local variables of this test, so it must not be called after the test
        // returns; cleanup() removes it.
        setSideFileDialog([&](const FileDialogSettings& s, const std::string&, bool) {
            titles.append(QString::fromStdString(std::string(s.title)));
            return std::optional<std::string>(answers.takeFirst().toStdString());
        });
        QTest::mouseClick(child<QPushButton>(d, "LoadRefPtsBtn"), Qt::LeftButton);
        QCOMPARE(child<QLabel>(d, "nBackboneLab")->text(), QString("Curve pts. = 7"));
        QVERIFY(unbend->isEnabled());
        QTest::mouseClick(child<QPushButton>(d, "LoadLinksBtn"), Qt::LeftButton);
        // Shows that each button asked for its own kind of file, once.
        QCOMPARE(titles, QStringList({"Backbone file", "Links file"}));
        // What the command line's --curve-points, --method and --restore-size would give.
        child<QCheckBox>(d, "RestoreSizeCB")->setChecked(true);
        const auto* options = dynamic_cast<const OptionsDialog<ops::UnbendOptions>*>(d.data());
        QVERIFY(options);
        QVERIFY(options->options() ==
                (ops::UnbendOptions{dataFile("curve7.qmx").toStdString(), ops::UnbendMethod::Quadratic, true}));
        // Switched off again, because the command line below is run without --restore-size and the
        // two outputs have to match.
        child<QCheckBox>(d, "RestoreSizeCB")->setChecked(false);
        handsBackWhatTheCommandLineWrites(
            d, ops::UnbendOptions{dataFile("curve7.qmx").toStdString(), ops::UnbendMethod::Quadratic, false},
            {"unbend", "--curve-points", dataFile("curve7.qmx").toStdString(), "--method", "quadratic"});
        QVERIFY(rec.errors.isEmpty());
        // Curve points are filled blue before unbending.
        QCOMPARE(box->picture().pixelColor(lm(box, 2)), QColor(Qt::blue));

        const QImage before = box->picture();
        QTest::mouseClick(unbend, Qt::LeftButton);
        QVERIFY2(rec.errors.isEmpty(), qPrintable(rec.errors.join('|')));
        QVERIFY(create->isEnabled());
        // The same specimens cannot be unbent a second time, so the button is off again.
        QVERIFY(!unbend->isEnabled());
        QVERIFY(child<QLabel>(d, "R2Lab")->text().startsWith("R² = "));
        QVERIFY(box->picture() != before);

        // Copy plot: SVG and a bitmap equal to the screen.
        QVERIFY(child<QPushButton>(d, "CopyPlotBtn")->isEnabled());
        // The caller owns the returned object, hence the unique_ptr. It never passes through the
        // clipboard, so the picture needs no format conversion here.
        std::unique_ptr<QMimeData> mime(plotMimeData(*box));
        QVERIFY(mime->data("image/svg+xml").contains("<svg"));
        QCOMPARE(qvariant_cast<QImage>(mime->imageData()), box->picture());

        QTest::mouseClick(create, Qt::LeftButton);
        QVERIFY(gone(d));
        const QByteArray out = readFile(dir->filePath("unbent.qmx"));
        // Two specimens give two labelled rows, and 12 landmarks with two coordinates each give 24
        // labelled columns.
        QVERIFY2(out.startsWith("\" output from unbending\r\n1 2L 24L 0\r\nfishA fishB \r\n"), out.left(60).constData());
        QCOMPARE(readFile(dir->filePath("cli-unbent.qmx")), out);
    }

    // Runs five dialogs twice each, once closed by Cancel and once by Escape. Either way the
    // dialog must free itself and write no output.
    void cancelAndEscapeClose()
    {
        struct Case {
            const char* name;
            // The dialogs' factory functions share this signature, so they can stand in one table.
            QWidget* (*make)(MarlixState&, QWidget*);
            const char* input;
        };
        const Case cases[] = {{"delete landmarks", createDeleteLandmarksDialog, "ring12.lmk"},
                              {"links", createMakeLinksDialog, "ring12.lmk"},
                              {"sliders", createMakeSlidersDialog, "ring12.lmk"},
                              {"pairs", createMakeSymDialog, "ring12.lmk"},
                              {"unbend", createUnbendDialog, "fish12.lmk"}};
        for (const Case& c : cases) {
            for (const bool escape : {false, true}) {
                setUpState(c.input, "out.qmx");
                QPointer<QWidget> d = c.make(*state, nullptr);
                shown(d);
                if (escape)
                    QTest::keyClick(d, Qt::Key_Escape);
                else
                    QTest::mouseClick(child<QPushButton>(d, "CancelBtn"), Qt::LeftButton);
                QVERIFY2(gone(d), qPrintable(QString(c.name) + (escape ? ", Esc" : ", Cancel")));
                QVERIFY(!QFile::exists(dir->filePath("out.qmx")));
                // The window's placement is stored on closing, even when nothing was created.
                QVERIFY(ini->SectionExists("WinPos"));
            }
        }
    }

    // Opens the dialogs with no saved placement and checks the size they choose for themselves: on
    // the screen, with the whole plot in view where there is room, and without much empty space
    // beside it.
    void firstOpenShowsTheWholeFirstSpecimen()
    {
        // These two count the results, and their sum numbers the cases: the ini files run from
        // first0.ini to first11.ini, so no case finds a placement saved by another.
        int whole = 0;
        int capped = 0;
        for (const char* input : {"ring12.lmk", "fish12.lmk", "tall12.lmk"}) {
            for (auto make : {createDeleteLandmarksDialog, createMakeLinksDialog, createMakeSlidersDialog,
                              createMakeSymDialog}) {
                // Each case opens with nothing saved, as for the first time.
                ini = std::make_unique<TIniFile>(dir->filePath(QString("first%1.ini").arg(whole + capped)).toStdString());
                // Has to come after the new ini file is made, since it passes that pointer to the
                // state.
                setUpState(input, "out.qmx");
                QWidget* d = make(*state, nullptr);
                PaintBox* box = shown(d);
                QApplication::processEvents();
                auto* area = d->findChild<QScrollArea*>();
                QVERIFY(area);
                // Gathers the sizes in one text, so that a failure can be understood without
                // running the dialog again.
                const QString what = QString("%1 in %2: view %3x%4 plot %5x%6 window %7x%8")
                                         .arg(input, d->objectName())
                                         .arg(area->viewport()->width()).arg(area->viewport()->height())
                                         .arg(box->width()).arg(box->height()).arg(d->width()).arg(d->height());
                const QRect screen = d->screen()->availableGeometry();
                QVERIFY2(screen.contains(d->frameGeometry()), qPrintable(what));
                // Only a screen too small for the plot (the test screen is 800 x 600) leaves it scrolling.
                const bool fits = area->viewport()->width() >= box->width() && area->viewport()->height() >= box->height();
                // Reaching the screen's full width or height is enough: the window could not grow
                // further in that direction.
                const bool fillsScreen = d->frameGeometry().width() == screen.width() ||
                                         d->frameGeometry().height() == screen.height();
                QVERIFY2(fits || fillsScreen, qPrintable(what));
                // Beside the plot, in the direction its fitting rule leaves
                // free, little room is left, unless the panels' minimum size
                // or the screen holds the window.
                const bool widthDriven = d->objectName() == "DeleteLandmarksF";
                // The unused room in the free direction. The delete dialog fits its plot to the
                // width, which leaves height over; the other three are measured by the width left
                // over.
                const int band = widthDriven ? area->viewport()->height() - box->height()
                                             : area->viewport()->width() - box->width();
                // At its minimum size the window cannot shrink any further, so a wider band is
                // accepted then.
                const bool held = widthDriven ? d->height() == d->minimumSizeHint().height()
                                              : d->width() == d->minimumSizeHint().width();
                // A plot that fits with 6 pixels left over passes; with 30 it passes only if the
                // window is held at its minimum or fills the screen.
                QVERIFY2(!fits || band <= 8 || held || fillsScreen, qPrintable(what));
                // The conditional yields the variable itself, so the chosen counter is increased.
                // Three inputs and four dialogs make twelve cases, of which the check below
                // expects three to be capped.
                ++(fits ? whole : capped);
                d->close();
            }
        }
        // Beyond the 800 x 800 test screen: the pairs dialog with its two side
        // panels, and the tall specimen in the plot fitted to the window's width.
        QCOMPARE(capped, 3);

        // The unbending plot is fitted to its panel's width or height, whichever
        // the specimen's shape asks for; the first size leaves little beside it.
        for (const char* input : {"ring12.lmk", "fish12.lmk", "tall12.lmk"}) {
            ini = std::make_unique<TIniFile>(dir->filePath(QString("unbend-%1.ini").arg(input)).toStdString());
            setUpState(input, "out.lmk");
            QWidget* d = createUnbendDialog(*state, nullptr);
            PaintBox* box = shown(d);
            auto* panel = child<QWidget>(d, "PlotPanel");
            const QString what = QString("%1: panel %2x%3 plot %4x%5").arg(input).arg(panel->width())
                                     .arg(panel->height()).arg(box->width()).arg(box->height());
            // This plot must never be larger than its panel in either direction.
            QVERIFY2(box->width() <= panel->width() && box->height() <= panel->height(), qPrintable(what));
            const QRect screen = d->screen()->availableGeometry();
            const bool fillsScreen = d->frameGeometry().width() == screen.width() ||
                                     d->frameGeometry().height() == screen.height();
            // The smaller gap decides, as the plot should touch one pair of sides: a 400 x 300
            // panel with a 396 x 200 plot has gaps of 4 and 100 and passes.
            QVERIFY2(std::min(panel->width() - box->width(), panel->height() - box->height()) <= 8 || fillsScreen,
                     qPrintable(what));
            d->close();
        }
    }

    // Inputs with hardly any extent or very few points must be drawn or refused with a message;
    // both outcomes are accepted.
    void degenerateSpecimensDrawWithoutFailing()
    {
        for (const char* input : {"line3.lmk", "one1.lmk", "same3.lmk"}) {
            for (auto make : {createMakeLinksDialog, createMakeSymDialog, createDeleteLandmarksDialog, createUnbendDialog}) {
                setUpState(input, "out.qmx");
                QWidget* d = nullptr;
                try {
                    // A MarlixError is the orderly refusal; it is logged and the next dialog is
                    // tried. An exception of any other type is not caught and fails the test.
                    d = make(*state, nullptr);
                } catch (const MarlixError& e) {
                    qInfo("%s refused: %s", input, e.what());
                    continue;
                }
                PaintBox* box = shown(d);
                QVERIFY(!box->picture().isNull());
                // A click near the corner also takes the search for a landmark under the pointer
                // through these specimens.
                QTest::mousePress(box, Qt::LeftButton, {}, QPoint(3, 3));
                QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(3, 3));
                d->close();
                // Lets the closing finish before the next round replaces the state this dialog was
                // created with.
                QApplication::processEvents();
            }
        }
    }

    // A second dialog of the same kind, opened on the same ini file, must take over the size of
    // the first.
    void placementKeptBetweenRuns()
    {
        setUpState("ring12.lmk", "links.qmx");
        QWidget* d = createMakeLinksDialog(*state, nullptr);
        shown(d);
        d->resize(450, 300);
        d->move(40, 30);
        QApplication::processEvents();
        // Read back after the events have run, because layout limits may change the size asked
        // for. The reopened dialog is compared with this actual size; its position is not
        // compared.
        const QSize size = d->size();
        d->close();
        QApplication::processEvents();
        QVERIFY(ini->SectionExists("WinPos"));
        QWidget* again = createMakeLinksDialog(*state, nullptr);
        shown(again);
        QCOMPARE(again->size(), size);
        again->close();
    }
};

// Registers the class with the shared test runner. The moc output is included after it because a
// class with Q_OBJECT in a source file needs its generated code in the same translation unit.
MARLIX_UI_TEST(PlotDialogsTest);
#include "plot_dialogs_test.moc"
