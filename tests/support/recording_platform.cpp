/*
 * Keeps the questions in the order asked and answers them without waiting for a user.
 */
#include "support/recording_platform.h"

namespace marlix::test {

RecordingPlatform::RecordingPlatform(bool answer) : answer(answer) {}

bool RecordingPlatform::askYesNo(std::string_view message)
{
    questions.emplace_back(message);
    return answer;
}

}  // namespace marlix::test
