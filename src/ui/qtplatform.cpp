/*
 * Serves the core's requests for event processing, a busy cursor, message boxes and progress
 * through Qt, and holds the pointer to the platform in use. Event passes are rationed by a timer
 * that the constructor starts, and the hook set for them runs before each pass. In unattended mode
 * a box becomes an entry in a list and a question is answered No.
 */
#include "qtplatform.h"

#include "qtext.h"

#include "shell/dispatch.h"

#include <QApplication>
#include <QCursor>
#include <QMessageBox>

namespace marlix::ui {

QtPlatform::QtPlatform()
{
    sinceEvents_.start();
}

void QtPlatform::processEvents()
{
    if (!forceNext_ && sinceEvents_.elapsed() < intervalMs_)
        return;
    // Cleared before the hook and the events run, so a resetThrottle called by one of them still
    // counts for the next call.
    forceNext_ = false;
    if (beforeEvents_)
        beforeEvents_();
    QCoreApplication::processEvents();
    // Restarted after the pass, so the time spent in event handlers does not use up the interval.
    sinceEvents_.restart();
}

void QtPlatform::pushBusyCursor()
{
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    ++busyDepth_;
}

void QtPlatform::popBusyCursor()
{
    // Qt's override cursors form a stack of their own, so nested long steps
    // get the outer step's cursor back.
    if (busyDepth_ == 0)
        return;
    --busyDepth_;
    QApplication::restoreOverrideCursor();
}

void QtPlatform::showError(std::string_view message)
{
    beep();
    const QString text = toQString(message);
    if (unattended_) {
        shown_.append(text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, toQString(ErrorBoxTitle), text, QMessageBox::Ok, parent_);
    box.exec();
}

bool QtPlatform::askYesNo(std::string_view message)
{
    beep();
    const QString text = toQString(message);
    if (unattended_) {
        shown_.append(text);
        return false;
    }
    QMessageBox box(QMessageBox::Warning, toQString(ErrorBoxTitle), text, QMessageBox::Yes | QMessageBox::No, parent_);
    return box.exec() == QMessageBox::Yes;
}

void QtPlatform::beep()
{
    if (!unattended_)
        QApplication::beep();
}

void QtPlatform::progress(double fraction)
{
    if (progressSink_)
        progressSink_(fraction);
}

namespace {
Platform* installed = nullptr;
}

Platform& platform()
{
    return installed ? *installed : SilentPlatform();
}

void setPlatform(Platform* platform)
{
    installed = platform;
}

}  // namespace marlix::ui
