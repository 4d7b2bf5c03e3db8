#pragma once
// What a run of an operation shows its user, recorded so that two ways of
// running it (from the whole list, one specimen at a time) can be compared.

#include "model/lmkcnst.h"
#include "model/run_context.h"
#include "support/files.h"
#include "support/recording_platform.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

namespace marlix::test {

struct RunOutcome {
    bool result = false;
    std::string error;
    std::vector<std::string> lines;
    std::vector<std::string> questions;
    std::vector<std::string> warnings;
    std::string output;

    bool operator==(const RunOutcome&) const = default;
};

inline void PrintTo(const RunOutcome& o, std::ostream* os)
{
    *os << "result=" << o.result << " error=\"" << o.error << "\" lines=" << testing::PrintToString(o.lines)
        << " questions=" << testing::PrintToString(o.questions)
        << " warnings=" << testing::PrintToString(o.warnings) << " output=" << o.output.size() << " bytes";
}

/// Runs `run(context, files)` on a recording platform that answers every
/// question `answer`, with the listing recorded. The output holds "old"
/// beforehand when its folder exists. `run` returns the run's result (bool)
/// or nothing; a MarlixError it raises is recorded as the error.
template <class Run>
RunOutcome RecordRun(const RunFiles& files, bool answer, const Run& run)
{
    const std::filesystem::path output = files.output;
    if (std::filesystem::exists(output.parent_path()))
        WriteBytes(output, "old");
    RecordingPlatform platform(answer);
    RunOutcome o;
    const RunContext context{.platform = platform, .listing = [&](std::string_view s) { o.lines.emplace_back(s); }};
    try {
        if constexpr (std::is_void_v<decltype(run(context, files))>)
            run(context, files);
        else
            o.result = run(context, files);
    } catch (const MarlixError& e) {
        o.error = e.what();
    }
    o.questions = platform.questions;
    o.warnings = platform.errors;
    if (std::filesystem::exists(output))
        o.output = ReadBytes(output);
    return o;
}

}  // namespace marlix::test
