#pragma once
// Shared pieces of the fuzz targets: the input as a file (most readers take a
// file name) and the rule that only the program's own errors may escape a
// reader. Anything else (bad_alloc, length_error, ...) ends the run as a crash.

#include "model/lmkcnst.h"
#include "model/platform.h"
#include "model/run_context.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>

namespace marlix::fuzz {

/// A per-process scratch file holding the current input.
inline const std::string& ScratchPath(const char* suffix)
{
    static const std::string path = [suffix] {
        const char* dir = std::getenv("MARLIX_FUZZ_TMP");
        return std::string(dir && *dir ? dir : "/tmp") + "/marlix-fuzz-" + std::to_string(getpid()) + suffix;
    }();
    return path;
}

inline const std::string& WriteScratch(const std::uint8_t* data, std::size_t size, const char* suffix = ".txt")
{
    const std::string& path = ScratchPath(suffix);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    if (size && std::fwrite(data, 1, size, f) != size)
        std::abort();
    std::fclose(f);
    return path;
}

/// Message boxes go nowhere: a fuzzer shows thousands of them.
class QuietPlatform : public Platform {
public:
    void showError(std::string_view) override {}
    bool askYesNo(std::string_view) override { return false; }
};

inline Platform& Quiet()
{
    static QuietPlatform quiet;
    return quiet;
}

/// A run whose boxes go nowhere.
inline RunContext QuietRun(NumberFormat format)
{
    return {.platform = Quiet(), .format = format};
}

/// Runs `body`; the program's own errors are expected answers to bad input.
template <class F>
void Expect(F&& body)
{
    try {
        body();
    } catch (const MarlixError&) {
    }
}

}  // namespace marlix::fuzz
