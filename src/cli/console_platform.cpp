/*
 * Writes warnings, questions and their preset answers to one stream, clearing the progress line
 * first so that text does not run into it. Progress is drawn only if it was asked for at
 * construction.
 */
#include "console_platform.h"

#include <fmt/core.h>

namespace marlix::cli {

ConsolePlatform::ConsolePlatform(std::FILE* err, bool answerYes, bool showProgress)
    : err_(err), answerYes_(answerYes)
{
    if (showProgress)
        progress_.emplace(err, ProgressLine::Clock::now());
}

ConsolePlatform::~ConsolePlatform()
{
    clearProgress();
}

void ConsolePlatform::showError(std::string_view message)
{
    clearProgress();
    fmt::print(err_, "warning: {}\n", message);
}

bool ConsolePlatform::askYesNo(std::string_view message)
{
    clearProgress();
    fmt::print(err_, "question: {}\nanswer: {}\n", message, answerYes_ ? "Yes (--yes)" : "No (give --yes to answer Yes)");
    return answerYes_;
}

void ConsolePlatform::progress(double fraction)
{
    // Repeats the last count, because ProgressLine takes a smaller one for the start of another
    // file.
    readProgress(fraction, specimens_);
}

void ConsolePlatform::readProgress(double fraction, long long specimens)
{
    specimens_ = specimens;
    if (progress_)
        progress_->update(fraction, specimens, ProgressLine::Clock::now());
}

void ConsolePlatform::clearProgress()
{
    if (progress_)
        progress_->clear();
}

}  // namespace marlix::cli
