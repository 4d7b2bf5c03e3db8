#include "model/file_paths.h"

#ifdef _WIN32
#include <cwchar>
#include <cwctype>
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/stat.h>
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

// The identity of an existing file on its volume; empty when there is no
// such file or it cannot be asked.
std::string DiskIdentity(const fs::path& path)
{
#ifdef _WIN32
    // Opened for its attributes only, so a file held open by another program
    // answers too; a folder needs FILE_FLAG_BACKUP_SEMANTICS.
    HANDLE handle = ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return {};
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = ::GetFileInformationByHandle(handle, &info) != 0;
    ::CloseHandle(handle);
    if (!known)
        return {};
    return "file " + std::to_string(info.dwVolumeSerialNumber) + ":" + std::to_string(info.nFileIndexHigh) + ":" +
           std::to_string(info.nFileIndexLow);
#else
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return {};
    return "file " + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
#endif
}

}  // namespace

std::string FileKey(std::string_view name)
{
    const fs::path path = PathFromName(name);
    std::string identity = DiskIdentity(path);
    if (!identity.empty())
        return identity;
    const fs::path full = FullName(path);
#ifdef _WIN32
    std::wstring text = full.native();
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return "name " + NameFromPath(fs::path(text));
#else
    return "name " + full.native();
#endif
}

bool SameFile(std::string_view a, std::string_view b)
{
    return FileKey(a) == FileKey(b);
}

}  // namespace marlix
