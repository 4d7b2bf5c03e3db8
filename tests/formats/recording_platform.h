/*
 * Stands in as the current platform during a test and keeps the errors, questions, progress
 * fractions and event count it is handed.
 */
#pragma once
// A platform that records the message boxes instead of showing them.

#include "model/platform.h"

#include <string>
#include <vector>

namespace marlix::testing_support {

class RecordingPlatform : public Platform {
public:
    // Registered for its own lifetime. The destructor sets null and not the platform before it, so
    // two must not overlap. A copy would unregister the original too.
    RecordingPlatform() { setPlatform(this); }
    ~RecordingPlatform() override { setPlatform(nullptr); }
    RecordingPlatform(const RecordingPlatform&) = delete;
    RecordingPlatform& operator=(const RecordingPlatform&) = delete;

    void processEvents() override { ++events; }
    void progress(double fraction) override { fractions.push_back(fraction); }
    void showError(std::string_view message) override { errors.emplace_back(message); }
    bool askYesNo(std::string_view message) override
    {
        questions.emplace_back(message);
        return false;
    }

    std::vector<std::string> errors;
    std::vector<std::string> questions;
    std::vector<double> fractions;
    int events = 0;
};

}  // namespace marlix::testing_support
