#include "model/file_paths.h"

#ifdef _WIN32
#include <algorithm>
#include <cwchar>
#include <cwctype>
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

namespace {

// The full name `path` would have: absolute, its existing folders resolved
// (links, "." and ".."), the rest normalised as text.
fs::path FullName(const fs::path& path)
{
    std::error_code ec;
    fs::path full = fs::weakly_canonical(path, ec);
    if (ec) {
        full = fs::absolute(path, ec);
        if (ec)
            full = path;
    }
    return full.lexically_normal();
}

}  // namespace

bool SameFile(std::string_view a, std::string_view b)
{
    const fs::path pa = PathFromName(a);
    const fs::path pb = PathFromName(b);
    std::error_code ec;
    if (fs::exists(pa, ec) && fs::exists(pb, ec)) {
        const bool same = fs::equivalent(pa, pb, ec);
        if (!ec)
            return same;
    }
    const fs::path na = FullName(pa);
    const fs::path nb = FullName(pb);
#ifdef _WIN32
    const std::wstring& wa = na.native();
    const std::wstring& wb = nb.native();
    return wa.size() == wb.size() && std::equal(wa.begin(), wa.end(), wb.begin(), [](wchar_t x, wchar_t y) {
               return std::towlower(static_cast<wint_t>(x)) == std::towlower(static_cast<wint_t>(y));
           });
#else
    return na == nb;
#endif
}

}  // namespace marlix
