#pragma once

namespace marlix::cli {

/// Parses the command line and runs one command. Returns the exit status:
/// 0 success, 1 a reported error, 2 a usage error.
int run(int argc, char** argv);

}  // namespace marlix::cli
