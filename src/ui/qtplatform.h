#pragma once
// The core's platform services on Qt: throttled event processing, the busy
// cursor on Qt's override-cursor stack, message boxes and the alert sound.

#include "model/platform.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace marlix::ui {

class QtPlatform final : public Platform {
public:
    QtPlatform();

    /// Runs pending events at most every `intervalMs` milliseconds; the core
    /// calls this once per specimen, far too often to pay for a full pass.
    void processEvents() override;
    void pushBusyCursor() override;
    void popBusyCursor() override;
    void showError(std::string_view message) override;
    bool askYesNo(std::string_view message) override;
    void beep() override;
    void progress(double fraction) override;

    /// Message boxes are centred on this window (the main window).
    void setParentWindow(QWidget* w) { parent_ = w; }
    /// Receives progress fractions (0..1); the main window shows them.
    void setProgressSink(std::function<void(double)> sink) { progressSink_ = std::move(sink); }
    /// Called before pending events run, so batched listing lines show up.
    void setBeforeEvents(std::function<void()> hook) { beforeEvents_ = std::move(hook); }
    /// Message boxes are answered at once (No, OK) and recorded instead of
    /// shown: for --screenshot and the tests, where nobody can click.
    void setUnattended(bool on) { unattended_ = on; }
    const QStringList& shownMessages() const { return shown_; }
    int busyDepth() const { return busyDepth_; }

    void setIntervalMs(int ms) { intervalMs_ = ms; }
    /// The next processEvents call runs events whatever the interval.
    void resetThrottle() { forceNext_ = true; }

private:
    QPointer<QWidget> parent_;
    std::function<void(double)> progressSink_;
    std::function<void()> beforeEvents_;
    QElapsedTimer sinceEvents_;
    int intervalMs_ = 40;
    int busyDepth_ = 0;
    bool unattended_ = false;
    bool forceNext_ = false;
    QStringList shown_;
};

/// The desktop application's platform: the QtPlatform main() installs (a
/// test installs its recorder); the silent one before any is installed. The
/// windows show their boxes and run pending events through it, and hand it
/// to the operations in their run context.
Platform& platform();
void setPlatform(Platform* platform);

}  // namespace marlix::ui
