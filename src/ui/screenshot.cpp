/*
 * Drives the main window without a user: checks the operation code, selects the operation, sets
 * both files, runs it and grabs the windows as PNG files. Events are pumped for a fixed time after
 * showing and after computing, because layout and painting happen in the event loop. A failed run
 * and a failed save both end in status 1.
 */
#include "screenshot.h"

#include "marlixu.h"

#include "shell/operation_table.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QPixmap>
#include <QThread>
#include <QWidget>

#include <cstdio>

namespace marlix::ui {

namespace {

void settle(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns at once when nothing is pending, so without the sleep this loop
        // would keep a processor busy.
        QThread::msleep(10);
    }
}

bool savePicture(QWidget* w, const QString& name)
{
    return w->grab().save(name, "PNG");
}

}  // namespace

int runScreenshot(TMarlixF& window, int code, const QString& input, const QString& output, const QString& pngName)
{
    if (code < 0 || code >= OperationCount) {
        std::fprintf(stderr, "marlix: no operation with code %d (0 to %d)\n", code, OperationCount - 1);
        return 1;
    }
    window.show();
    settle(100);
    window.selectFromList(OperationInfo(code).listPosition - 1);
    window.chooseInputFile(input);
    window.chooseOutputFile(output);
    const bool ok = window.runCompute();
    settle(300);

    // The picture is taken after a refusal too: it shows the state the
    // user would be left in.
    QList<QWidget*> windows{&window};
    windows.append(window.operationDialogs());
    bool saved = true;
    if (windows.size() == 1) {
        saved = savePicture(&window, pngName);
    } else {
        const QFileInfo info(pngName);
        const QString stem = info.path() + '/' + info.completeBaseName();
        // The save stands before "&& saved" so that one failure does not skip the later windows.
        // With two windows and "out.png" the files are out-1.png and out-2.png.
        for (int i = 0; i < windows.size(); ++i)
            saved = savePicture(windows[i], QStringLiteral("%1-%2.png").arg(stem).arg(i + 1)) && saved;
    }
    if (!saved)
        std::fprintf(stderr, "marlix: cannot write %s\n", pngName.toLocal8Bit().constData());
    if (!ok) {
        std::fprintf(stderr, "%s\n", window.lastError().toLocal8Bit().constData());
        return 1;
    }
    return saved ? 0 : 1;
}

}  // namespace marlix::ui
