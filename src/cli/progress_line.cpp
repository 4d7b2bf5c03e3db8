/*
 * Draws a progress line over itself with carriage returns and erases it with blanks. The widest
 * text drawn so far is both the erase width and the sign that a line is shown. A copy of stream
 * and width is kept in atomics, so that an interrupt can erase the line without the object.
 */
#include "progress_line.h"

#include <fmt/core.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace marlix::cli {

namespace {

// The line on the terminal, for an interrupt's clean-up on another thread.
std::atomic<std::FILE*> shownOn{nullptr};
std::atomic<std::size_t> shownWidth{0};

void Remember(std::FILE* err, std::size_t width)
{
    shownOn.store(err);
    shownWidth.store(width);
}

}  // namespace

void EraseProgressOnInterrupt()
{
    std::FILE* err = shownOn.load();
    // Taking the width and zeroing it in one step lets a second call find nothing to erase.
    const std::size_t width = shownWidth.exchange(0);
    if (!err || width == 0)
        return;
    fmt::print(err, "\r{}\r", std::string(width, ' '));
    std::fflush(err);
}

ProgressLine::ProgressLine(std::FILE* err, Clock::time_point start, Clock::duration delay)
    : err_(err), start_(start), delay_(delay)
{
}

void ProgressLine::update(double fraction, long long specimens, Clock::time_point now)
{
    // Done before the early return, so undrawn updates count too. A drop from 500 to 3 adds 500 to
    // the earlier files, giving 503 in total.
    if (specimens < last_)
        earlier_ += last_;  // a further input file
    last_ = specimens;
    if (now - start_ < delay_ || (shown() && now - drawn_ < std::chrono::milliseconds(100)))
        return;
    drawn_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const long long perSecond = seconds > 0 ? static_cast<long long>((earlier_ + specimens) / seconds) : 0;
    // The small addend offsets rounding: 0.29 * 100 falls just below 29 and would be cut to 28.
    std::string text = fraction >= 0
                           ? fmt::format("{:3d}% of the input read, {} specimens/s",
                                         static_cast<int>(fraction * 100 + 1e-9), perSecond)
                           : fmt::format("{} specimens read, {} specimens/s", earlier_ + specimens, perSecond);
    const std::size_t width = text.size();
    // Blanks cover the rest of a longer text drawn before.
    if (width < width_)
        text.append(width_ - width, ' ');
    fmt::print(err_, "\r{}", text);
    std::fflush(err_);
    width_ = std::max(width, width_);
    Remember(err_, width_);
}

void ProgressLine::clear()
{
    if (!shown())
        return;
    Remember(nullptr, 0);
    fmt::print(err_, "\r{}\r", std::string(width_, ' '));
    std::fflush(err_);
    width_ = 0;
}

bool ShowProgress(std::FILE* err, bool forced, bool disabled)
{
    if (disabled)
        return false;
    if (forced)
        return true;
    const char* ci = std::getenv("CI");
    if (ci && *ci)
        return false;
#ifdef _WIN32
    return ::_isatty(::_fileno(err)) != 0;
#else
    return ::isatty(::fileno(err)) != 0;
#endif
}

}  // namespace marlix::cli
