#pragma once
// What an operation gets besides its data and options: where its listing
// lines go, how numbers are written, and the front end it may ask, warn,
// beep at and report progress to. Each front end builds one per run; the
// core never reaches for a process-wide one.

#include "model/lmkcnst.h"
#include "model/number_format.h"
#include "model/platform.h"

#include <random>
#include <string>
#include <string_view>

namespace marlix {

struct RunContext {
    /// Message boxes, the alert sound, the busy cursor, pending events, progress.
    Platform& platform = SilentPlatform();
    /// The listing sink; may be empty (lines are then dropped).
    AddProc listing{};
    NumberFormat format{};
    /// The generator of random orders; only the random order uses it.
    std::mt19937_64* random = nullptr;

    void list(std::string_view line) const
    {
        if (listing)
            listing(line);
    }
};

/// The files of a run as the main window's input and output steps chose
/// them: full names, their folders without a trailing separator, and their
/// extensions in upper case with the dot (".LMK").
struct RunFiles {
    std::string input{};
    std::string output{};
    std::string inputDirectory{};
    std::string outputDirectory{};
    std::string inputExtension{};
    std::string outputExtension{};
};

}  // namespace marlix
