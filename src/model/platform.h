#pragma once
// Platform services the core needs from a front end: letting pending window
// events run, the busy cursor, message boxes and the alert sound. The core
// never opens a window itself, and never looks for a platform: each run is
// given its front end's (RunContext, or the file it reads or writes).

#include <functional>
#include <string>
#include <string_view>

namespace marlix {

class Platform {
public:
    virtual ~Platform() = default;

    /// Lets pending user-interface events run. Called very often (once per
    /// specimen read); implementations must be cheap and throttle themselves.
    virtual void processEvents() {}
    virtual void pushBusyCursor() {}
    virtual void popBusyCursor() {}
    /// Alert sound, then a modal error box with OK. Returns when closed.
    virtual void showError(std::string_view message) = 0;
    /// Alert sound, then a modal warning box with Yes and No.
    virtual bool askYesNo(std::string_view message) = 0;
    virtual void beep() {}
    /// Progress of a long run, 0..1; front ends may show it.
    virtual void progress(double /*fraction*/) {}
    /// Progress of reading an input: the fraction of the file read (negative
    /// when its size is unknown) and the specimens read from it so far.
    virtual void readProgress(double fraction, long long /*specimens*/) { progress(fraction < 0 ? 0 : fraction); }
};

/// The platform of a run without a front end: errors are written to stderr,
/// questions answered No, the rest does nothing.
Platform& SilentPlatform();

/// A platform that hands the messages a reader shows (it shows one and reads
/// on) to `onError` instead of a box; questions are answered No.
class MessageCatcher : public Platform {
public:
    std::function<void(std::string_view)> onError;
    void showError(std::string_view message) override
    {
        if (onError)
            onError(message);
    }
    bool askYesNo(std::string_view) override { return false; }
};

/// Pushes the busy cursor of `platform` for its lifetime.
class BusyCursorGuard {
public:
    explicit BusyCursorGuard(Platform& platform) : platform_(platform) { platform_.pushBusyCursor(); }
    ~BusyCursorGuard() { platform_.popBusyCursor(); }
    BusyCursorGuard(const BusyCursorGuard&) = delete;
    BusyCursorGuard& operator=(const BusyCursorGuard&) = delete;

private:
    Platform& platform_;
};

}  // namespace marlix
