#include "cli_app.h"

#include <CLI/CLI.hpp>

namespace marlix::cli {

int run(int argc, char** argv)
{
    CLI::App app{"Marlix - file utilities for landmark morphometrics", "marlix-cli"};
    app.require_subcommand(1);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        return code == 0 ? 0 : 2;
    }
    return 0;
}

}  // namespace marlix::cli
