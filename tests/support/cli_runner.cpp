/*
 * Runs the command-line program inside the test process, with two temporary files as its output
 * streams; readAll rewinds each one, reads it whole and closes it.
 */
#include "support/cli_runner.h"

#include "support/files.h"

#include "cli/cli_app.h"

namespace marlix::test {

std::string readAll(std::FILE* f)
{
    std::fflush(f);
    std::rewind(f);
    return ReadStream(f);
}

CliResult runCli(std::vector<std::string> args)
{
    args.insert(args.begin(), "marlix-cli");
    // Holds pointers into the strings of args, which must not change from here on.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    CliResult result;
    result.status = marlix::cli::run(static_cast<int>(argv.size()), argv.data(), out, err);
    result.out = readAll(out);
    result.err = readAll(err);
    return result;
}

}  // namespace marlix::test
