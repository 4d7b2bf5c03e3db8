// Times the desktop application where users wait on it, on generated files:
//  - operations writing a listing line per specimen (list images, remove
//    image paths) run from the main window, against the same command run
//    by marlix-cli, with the repaints and progress updates seen meanwhile;
//  - every plot dialog opening a file of many specimens (until its first
//    paint);
//  - repainting the plot of a specimen with thousands of landmarks.
// Usage: ui_timing [SPECIMENS_FOR_LISTING [SPECIMENS_FOR_DIALOGS [LANDMARKS]]]
// Runs on whatever Qt platform is set (QT_QPA_PLATFORM=offscreen or xvfb).

#include "make_lmk.h"
#include "marlixu.h"
#include "lmklst.h"
#include "plot/plotdialogs.h"
#include "plot/plotwidget.h"
#include "qtplatform.h"
#include "shell/settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

using namespace marlix;
using namespace marlix::ui;

namespace {

// Prints two tables that show how long a user of the desktop application waits. The first runs
// each listing operation through marlix-cli and then twice in the main window, with the listing
// hidden and shown, while a Watcher installed on the application counts paints and measures
// stalls. The second opens each plot dialog on a file of many specimens, then opens it again on
// three specimens with many landmarks and redraws its plot. All files lie in one temporary
// directory, and failures go to stderr so that the tables on stdout stay readable.
void waitExposed(QWidget* w)
{
    if (!QTest::qWaitForWindowExposed(w))
        std::fprintf(stderr, "window not exposed\n");
}

// Counts paints of the windows, and measures the longest wait of a 10 ms
// timer while a run goes on: how long a click or a repaint could be held up.
class Watcher : public QObject {
public:
    // The timer can only fire when events are handled, so the distance between two ticks shows how
    // long the event loop was held up. Ticks at 10, 20 and 95 ms give a longest gap of 75.
    Watcher()
    {
        tick_.setInterval(10);
        QObject::connect(&tick_, &QTimer::timeout, this, [this] {
            const qint64 now = clock_.elapsed();
            longestGapMs = std::max(longestGapMs, now - last_);
            last_ = now;
        });
    }
    // Clears the results of the last run, so they have to be read before the next start().
    void start()
    {
        paints = 0;
        progressPaints = 0;
        longestGapMs = 0;
        clock_.start();
        last_ = 0;
        on_ = true;
        tick_.start();
    }
    void stop()
    {
        on_ = false;
        tick_.stop();
        // Counts the stretch since the last tick too. If a run of 800 ms handled no events at all,
        // no tick came and this line alone reports the 800.
        longestGapMs = std::max(longestGapMs, clock_.elapsed() - last_);
    }
    // Installed on the application, it sees the events of its widgets. It returns false so that
    // each event still reaches its target; true would swallow it.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (on_ && e->type() == QEvent::Paint) {
            ++paints;
            // A paint of a progress bar counts in both totals, so progressPaints is a part of
            // paints.
            if (qobject_cast<QProgressBar*>(o))
                ++progressPaints;
        }
        return false;
    }

    int paints = 0;
    int progressPaints = 0;
    qint64 longestGapMs = 0;

private:
    QTimer tick_;
    QElapsedTimer clock_;
    // Time of the latest tick, in milliseconds on clock_.
    qint64 last_ = 0;
    bool on_ = false;
};

// Returns the seconds from starting the process to its end, so launching the program is included.
// A failed run is reported on stderr but its time is still returned.
double runCli(const QString& command, const QString& in, const QString& out)
{
    QFile::remove(out);
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral(MARLIX_CLI_PATH), {"--quiet", command, in, out});
    // -1 waits without a limit; the default would give up after 30 seconds, which a large file
    // could exceed.
    p.waitForFinished(-1);
    const double s = t.nsecsElapsed() / 1e9;
    if (p.exitCode() != 0)
        std::fprintf(stderr, "marlix-cli %s failed: %s\n", qPrintable(command), p.readAllStandardError().constData());
    return s;
}

// dims and qmx keep their defaults, so the result is a two-dimensional LMK file.
void generate(const QString& path, long long specimens, int landmarks)
{
    bench::GeneratedFile g;
    g.specimens = specimens;
    g.landmarks = landmarks;
    bench::WriteGeneratedFile(path.toStdString(), g);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const long long listingSpecimens = argc > 1 ? std::stoll(argv[1]) : 100000;
    const long long dialogSpecimens = argc > 2 ? std::stoll(argv[2]) : 10000;
    const int manyLandmarks = argc > 3 ? std::stoi(argv[3]) : 2000;

    QTemporaryDir dir;
    const QString listingIn = dir.filePath("listing.lmk");
    const QString dialogIn = dir.filePath("dialogs.lmk");
    const QString bigIn = dir.filePath("landmarks.lmk");
    generate(listingIn, listingSpecimens, 30);
    generate(dialogIn, dialogSpecimens, 30);
    generate(bigIn, 3, manyLandmarks);

    QtPlatform platform;
    // Set before the first window is made, as no one is there to answer a question during the
    // runs.
    platform.setUnattended(true);
    setPlatform(&platform);
    Watcher watcher;
    // On the application object the filter covers windows made later as well; it counts nothing
    // until start().
    app.installEventFilter(&watcher);

    std::printf("Qt platform: %s; %lld specimens x 30 landmarks for the listing runs\n\n",
                qPrintable(QGuiApplication::platformName()), listingSpecimens);
    std::printf("| operation | listing window | marlix-cli s | window s | ratio | paints | progress paints | "
                "longest wait ms | listing laid out s |\n");
    std::printf("|:--|:--|--:|--:|--:|--:|--:|--:|--:|\n");
    // The code picks the operation in the window and the command names it for marlix-cli. Both
    // must mean the same operation, or the ratio compares different work.
    const struct {
        int code;
        const char* command;
        const char* output;
    } listingRuns[] = {
        {18, "list-images", "images.csv"},
        {20, "remove-image-paths", "nopaths.lmk"},
    };
    for (const auto& r : listingRuns) {
        const QString out = dir.filePath(r.output);
        double cli = 1e9;
        for (int i = 0; i < 2; ++i)
            cli = std::min(cli, runCli(r.command, listingIn, out));
        QFile::remove(out);

        // The listing window starts hidden; users open it to read a report.
        for (const bool listingShown : {false, true}) {
            MarlixOptions options;
            options.settingsDirectory = dir.filePath("cfg");
            // A new window for each case, so nothing from the hidden run carries over to the shown
            // one.
            TMarlixF w(options, &platform);
            w.show();
            if (listingShown)
                w.listing()->show();
            waitExposed(&w);
            w.selectFromMenu(r.code);
            w.chooseInputFile(listingIn);
            w.chooseOutputFile(out);
            // Handles what the set-up has queued, so that those paints are not counted in the run.
            QApplication::processEvents();
            QElapsedTimer t;
            watcher.start();
            t.start();
            const bool ok = w.runCompute();
            // Repaints still queued when the run returns belong to the user's wait, so they are
            // handled before the time is taken.
            QApplication::processEvents();
            const double window = t.nsecsElapsed() / 1e9;
            watcher.stop();
            // The figures are copied with the watcher stopped, so the layout of the listing below
            // does not affect them.
            const int paints = watcher.paints;
            const int progressPaints = watcher.progressPaints;
            const long long gap = watcher.longestGapMs;
            // Until every line is in the listing's document (laid out in
            // chunks between events while the window shows).
            if (!listingShown)
                w.listing()->show();
            while (w.listing()->hasPendingLines())
                QApplication::processEvents();
            // Read from the same timer as the run, so this figure includes the window time and, in
            // the hidden case, showing the listing.
            const double laidOut = t.nsecsElapsed() / 1e9;
            if (!ok)
                std::fprintf(stderr, "%s failed in the window: %s\n", r.command, qPrintable(w.lastError()));
            std::printf("| %s | %s | %.3f | %.3f | %.2f | %d | %d | %lld | %.3f |\n", r.command,
                        listingShown ? "open" : "hidden (default)", cli, window, window / cli, paints, progressPaints,
                        gap, laidOut);
            w.close();
        }
    }

    // Each state keeps a pointer to this one object, so it has to outlive the dialogs.
    TIniFile ini(dir.filePath("dialogs.ini").toStdString());
    auto stateFor = [&](const QString& in, const char* output) {
        auto s = std::make_unique<MarlixState>();
        s->InputFileName = in.toStdString();
        s->OutputFileName = dir.filePath(output).toStdString();
        s->InputExtension = ".LMK";
        // Turns "links.qmx" into ".QMX", in line with the upper-case input extension.
        s->OutputExtension = (u'.' + QFileInfo(output).suffix().toUpper()).toStdString();
        s->CurrentDirectory = dir.path().toStdString();
        // Listing lines are discarded, so printing them takes no part in the dialog timings.
        s->Listing = [](std::string_view) {};
        s->IniFile = &ini;
        return s;
    };
    const struct {
        const char* name;
        QWidget* (*create)(MarlixState&, QWidget*);
        const char* output;
    } dialogs[] = {
        {"Delete/reorder landmarks", createDeleteLandmarksDialog, "out.lmk"},
        {"Make links file", createMakeLinksDialog, "links.qmx"},
        {"Make sliders file", createMakeSlidersDialog, "sliders.qmx"},
        {"Make landmark pairs file", createMakeSymDialog, "pairs.qmx"},
        {"Unbend specimens", createUnbendDialog, "unbent.qmx"},
    };
    std::printf("\n%lld specimens x 30 landmarks: opening each plot dialog (read, build, first paint); "
                "3 specimens x %d landmarks: repainting its plot (mean of 20)\n\n",
                dialogSpecimens, manyLandmarks);
    std::printf("| dialog | open s | repaint ms |\n|:--|--:|--:|\n");
    for (const auto& d : dialogs) {
        auto state = stateFor(dialogIn, d.output);
        QElapsedTimer t;
        // Started after the state is ready, so it covers creating the dialog, showing it and
        // handling its first events.
        t.start();
        QWidget* dialog = d.create(*state, nullptr);
        dialog->show();
        waitExposed(dialog);
        QApplication::processEvents();
        const double open = t.nsecsElapsed() / 1e9;
        dialog->close();
        QApplication::processEvents();

        auto bigState = stateFor(bigIn, d.output);
        QWidget* big = d.create(*bigState, nullptr);
        big->show();
        waitExposed(big);
        QApplication::processEvents();
        // Looked up by object name as well as type. A dialog without such a child keeps the -1 in
        // its repaint column.
        auto* box = big->findChild<PaintBox*>("PaintBox");
        double repaint = -1;
        if (box) {
            QElapsedTimer r;
            r.start();
            // A full redraw, as after a change of specimen or of size.
            for (int i = 0; i < 20; ++i) {
                box->invalidate();
                // repaint() draws before it returns, while update() would only queue a request and
                // let several merge into one.
                box->repaint();
            }
            // Nanoseconds to milliseconds, then the mean: 240,000,000 ns for the 20 redraws gives
            // 12.0.
            repaint = r.nsecsElapsed() / 1e6 / 20;
        }
        big->close();
        QApplication::processEvents();
        std::printf("| %s | %.3f | %.1f |\n", d.name, open, repaint);
    }
    // The platform object is local to main, so the global pointer to it is cleared before it goes
    // away.
    setPlatform(nullptr);
    return 0;
}
