#pragma once
// Platform services on a console: messages go to stderr and the run goes on;
// questions are answered by the --yes option.

#include "model/platform.h"

#include <cstdio>

namespace marlix::cli {

class ConsolePlatform final : public Platform {
public:
    ConsolePlatform(std::FILE* err, bool answerYes) : err_(err), answerYes_(answerYes) {}

    /// Prints "warning: " and the message on stderr; the run goes on.
    void showError(std::string_view message) override;
    /// Prints the question and the answer given on stderr.
    bool askYesNo(std::string_view message) override;

private:
    std::FILE* err_;
    bool answerYes_;
};

}  // namespace marlix::cli
