#pragma once
// The one progress line of a long run on a terminal: the fraction of the
// input read and the specimens read per second, redrawn in place on standard
// error at most ten times a second, shown only once the run has lasted half a
// second, and erased before anything else is printed and at the end.

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>

namespace marlix::cli {

class ProgressLine {
public:
    using Clock = std::chrono::steady_clock;

    /// Draws on `err`; the run starts at `start`.
    ProgressLine(std::FILE* err, Clock::time_point start, Clock::duration delay = std::chrono::milliseconds(500));

    /// The input read so far: `fraction` of it (negative when its size is
    /// unknown) and `specimens` specimens of the file being read.
    void update(double fraction, long long specimens, Clock::time_point now);
    /// Erases the line if it is shown.
    void clear();
    bool shown() const { return width_ > 0; }

private:
    std::FILE* err_;
    Clock::time_point start_;
    Clock::duration delay_;
    Clock::time_point drawn_{};
    std::size_t width_ = 0;
    // Specimens of the files read before the current one.
    long long earlier_ = 0;
    long long last_ = 0;
};

/// Erases the progress line shown (if any) from another thread, as the
/// process ends on an interrupt.
void EraseProgressOnInterrupt();

/// Whether the run shows progress: --progress forces it, --no-progress turns
/// it off; otherwise only when standard error is a terminal and no CI
/// variable says that the run is unattended.
bool ShowProgress(std::FILE* err, bool forced, bool disabled);

}  // namespace marlix::cli
