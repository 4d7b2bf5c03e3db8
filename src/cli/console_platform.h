#pragma once
// Platform services on a console: messages go to stderr and the run goes on;
// questions are answered by the --yes option. A long run may show its
// progress on one line of stderr (see ProgressLine).

#include "model/platform.h"
#include "progress_line.h"

#include <cstdio>
#include <optional>

namespace marlix::cli {

class ConsolePlatform final : public Platform {
public:
    ConsolePlatform(std::FILE* err, bool answerYes, bool showProgress = false);
    /// Erases the progress line.
    ~ConsolePlatform() override;
    ConsolePlatform(const ConsolePlatform&) = delete;
    ConsolePlatform& operator=(const ConsolePlatform&) = delete;

    /// Prints "warning: " and the message on stderr; the run goes on.
    void showError(std::string_view message) override;
    /// Prints the question and the answer given on stderr.
    bool askYesNo(std::string_view message) override;
    void progress(double fraction) override;
    void readProgress(double fraction, long long specimens) override;
    /// Erases the progress line before other text goes to the terminal.
    void clearProgress();

private:
    std::FILE* err_;
    bool answerYes_;
    std::optional<ProgressLine> progress_;
    long long specimens_ = 0;
};

}  // namespace marlix::cli
