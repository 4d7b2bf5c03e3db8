/*
 * Keeps one stateless fallback platform that callers share by reference.
 */
#include "model/platform.h"

#include <cstdio>

namespace marlix {
namespace {

class DefaultPlatform final : public Platform {
public:
    void showError(std::string_view message) override
    {
        // The view need not end in a null character, so its length is passed as the precision.
        std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    }
    bool askYesNo(std::string_view) override { return false; }
};

DefaultPlatform defaultPlatform;

}  // namespace

Platform& SilentPlatform()
{
    return defaultPlatform;
}

}  // namespace marlix
