#include "support/recording_platform.h"

namespace marlix::test {

RecordingPlatform::RecordingPlatform(bool answer) : answer(answer)
{
    setPlatform(this);
}

RecordingPlatform::~RecordingPlatform()
{
    setPlatform(nullptr);
}

bool RecordingPlatform::askYesNo(std::string_view message)
{
    questions.emplace_back(message);
    return answer;
}

}  // namespace marlix::test
