#include "model/file_paths.h"

#ifdef _WIN32
#include <cwchar>
#endif

namespace marlix {

namespace fs = std::filesystem;

fs::path PathFromName(std::string_view name)
{
#ifdef _WIN32
    const auto* first = reinterpret_cast<const char8_t*>(name.data());
    try {
        return fs::path(first, first + name.size());
    } catch (const fs::filesystem_error&) {
        return fs::path(name);
    }
#else
    // The bytes are the name, whatever their encoding.
    return fs::path(name);
#endif
}

std::string NameFromPath(const fs::path& path)
{
#ifdef _WIN32
    try {
        const std::u8string name = path.u8string();
        return std::string(name.begin(), name.end());
    } catch (const fs::filesystem_error&) {
        return path.string();
    }
#else
    return path.string();
#endif
}

std::FILE* OpenFile(const fs::path& path, const char* mode)
{
#ifdef _WIN32
    const std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
    return ::_wfopen(path.c_str(), wideMode.c_str());
#else
    return std::fopen(path.c_str(), mode);
#endif
}

bool SeekFile(std::FILE* file, std::uint64_t offset)
{
#ifdef _WIN32
    return _fseeki64(file, static_cast<long long>(offset), SEEK_SET) == 0;
#else
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

bool SameFileName(std::string_view a, std::string_view b)
{
    if (a == b)
        return true;
#ifdef _WIN32
    std::error_code ec;
    return fs::equivalent(PathFromName(a), PathFromName(b), ec) && !ec;
#else
    return false;
#endif
}

}  // namespace marlix
