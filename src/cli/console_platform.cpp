#include "console_platform.h"

#include <fmt/core.h>

namespace marlix::cli {

void ConsolePlatform::showError(std::string_view message)
{
    fmt::print(err_, "warning: {}\n", message);
}

bool ConsolePlatform::askYesNo(std::string_view message)
{
    fmt::print(err_, "question: {}\nanswer: {}\n", message, answerYes_ ? "Yes (--yes)" : "No (give --yes to answer Yes)");
    return answerYes_;
}

}  // namespace marlix::cli
