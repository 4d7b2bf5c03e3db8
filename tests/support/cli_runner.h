#pragma once
// Runs marlix-cli in-process with an argument vector and captures its
// standard output and standard error.

#include <cstdio>
#include <string>
#include <vector>

namespace marlix::test {

struct CliResult {
    int status = -1;
    std::string out;
    std::string err;
};

/// Everything written to `f` so far; closes `f`.
std::string readAll(std::FILE* f);

/// `args` without the program name.
CliResult runCli(std::vector<std::string> args);

}  // namespace marlix::test
