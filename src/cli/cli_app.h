#pragma once

#include <cstdio>

namespace marlix::cli {

/// Parses the command line and runs one command. Returns the exit status:
/// 0 success, 1 a reported error, 2 a usage error.
int run(int argc, char** argv);

/// The same with the listing and messages going to `out` and `err`.
int run(int argc, char** argv, std::FILE* out, std::FILE* err);

}  // namespace marlix::cli
