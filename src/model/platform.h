#pragma once
// Platform services the core needs from a front end: letting pending window
// events run, the busy cursor, message boxes and the alert sound. The core
// never opens a window itself; the GUI and the CLI each install their own.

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
};

/// The installed platform. Before a front end installs one, a silent
/// default is used: errors are written to stderr, questions answered No.
Platform& platform();

/// Installs `p` (not owned; must outlive its use). nullptr restores the default.
void setPlatform(Platform* p);

inline void ProcessEvents() { platform().processEvents(); }
inline void ShowError(std::string_view message) { platform().showError(message); }
inline bool AskYesNo(std::string_view message) { return platform().askYesNo(message); }

/// Pushes the busy cursor for its lifetime.
class BusyCursorGuard {
public:
    BusyCursorGuard() { platform().pushBusyCursor(); }
    ~BusyCursorGuard() { platform().popBusyCursor(); }
    BusyCursorGuard(const BusyCursorGuard&) = delete;
    BusyCursorGuard& operator=(const BusyCursorGuard&) = delete;
};

}  // namespace marlix
