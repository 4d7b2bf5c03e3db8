#pragma once
// A platform that records message boxes, questions, sounds, the busy
// cursor and progress instead of showing them.

#include "model/platform.h"

#include <string>
#include <vector>

namespace marlix::test {

class RecordingPlatform : public Platform {
public:
    /// Every question is answered `answer`. Give it to the run (RunContext,
    /// MarlixState::UserInterface, a reader's setPlatform) to record it.
    explicit RecordingPlatform(bool answer = false);
    RecordingPlatform(const RecordingPlatform&) = delete;
    RecordingPlatform& operator=(const RecordingPlatform&) = delete;

    void processEvents() override { ++events; }
    void pushBusyCursor() override { ++depth; }
    void popBusyCursor() override { --depth; }
    void showError(std::string_view message) override { errors.emplace_back(message); }
    bool askYesNo(std::string_view message) override;
    void beep() override { ++beeps; }
    void progress(double fraction) override { fractions.push_back(fraction); }

    bool answer;
    std::vector<std::string> errors;
    std::vector<std::string> questions;
    std::vector<double> fractions;
    int events = 0;
    int beeps = 0;
    /// Busy cursors pushed and not yet popped.
    int depth = 0;
};

}  // namespace marlix::test
