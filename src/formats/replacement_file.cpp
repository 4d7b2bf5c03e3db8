/*
 * Writes an output under a temporary name beside its target and swaps it in by a rename. A write
 * goes from open (file_ set) to finished (file_ null, finished_ set) to renamed or removed, and
 * discard() works out from those two members what is left to clean up. The constructor clears
 * leftovers, claims a free name and registers it, and the name is dropped from that registry under
 * TemporariesLock once the file is renamed or removed. A target that is not a regular file sets
 * direct_, which skips the temporary file and the rename.
 */
#include "formats/replacement_file.h"

#include "formats/file_scope.h"
#include "model/file_paths.h"
#include "model/lmkcnst.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>
#include <system_error>
#include <utility>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <process.h>
#include <windows.h>
#else
#include <csignal>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace marlix {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMarker = ".marlix-tmp-";
// Room left for the marker, the process id and a counter within a
// 255-byte file name.
constexpr std::size_t kMaxNameBytes = 200;

unsigned long CurrentProcess()
{
#ifdef _WIN32
    return static_cast<unsigned long>(::_getpid());
#else
    return static_cast<unsigned long>(::getpid());
#endif
}

bool ProcessRuns(unsigned long pid)
{
#ifdef _WIN32
    HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    // Being denied access proves that the process exists, so it counts as running.
    if (!process)
        return ::GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    // An ended process can still be opened while someone holds a handle to it, so the exit code
    // has to be asked too.
    const bool runs = ::GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    ::CloseHandle(process);
    return runs;
#else
    // kill() takes 0 and negative ids as process groups, and a number too large for pid_t could
    // turn negative in the cast.
    if (pid == 0 || pid > static_cast<unsigned long>(std::numeric_limits<pid_t>::max()))
        return false;
    // Signal 0 sends nothing and only tests for the process; EPERM means it exists but belongs to
    // someone else.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
#endif
}

// The process id in a temporary file's name after its prefix: "PID" or
// "PID-N"; 0 when the rest is not of that form.
unsigned long ProcessOf(std::string_view rest)
{
    unsigned long pid = 0;
    const char* end = rest.data() + rest.size();
    auto [p, ec] = std::from_chars(rest.data(), end, pid);
    if (ec != std::errc() || p == rest.data())
        return 0;
    // For "4711-2" the first parse stops at the dash and the second must use up the rest, giving
    // 4711; "4711x" and "4711-" give 0, so such files are left alone.
    if (p != end) {
        unsigned long counter = 0;
        if (*p != '-')
            return 0;
        auto [q, ec2] = std::from_chars(p + 1, end, counter);
        if (ec2 != std::errc() || q == p + 1 || q != end)
            return 0;
    }
    return pid;
}

// Creates `path` for writing only when no file has that name.
std::FILE* OpenExclusive(const fs::path& path)
{
#ifdef _WIN32
    // The Windows C library of the cross build knows no "x" mode.
    std::error_code ec;
    // A failed test counts as a taken name too, and EEXIST makes the constructor try the next one.
    if (fs::exists(path, ec) || ec) {
        errno = EEXIST;
        return nullptr;
    }
    return OpenFile(path, "wb");
#else
    return OpenFile(path, "wbx");
#endif
}

std::string ErrorText(int error)
{
    // An errno of 0 would read as success in the message, so it is reported as an I/O error.
    return std::strerror(error != 0 ? error : EIO);
}

// The file a write to `target` replaces: a link's destination, so that the
// link stays a link.
fs::path Resolved(const fs::path& target)
{
    std::error_code ec;
    if (fs::is_symlink(target, ec)) {
        // A link whose destination does not exist has no canonical path, so the link's own path is
        // used.
        fs::path real = fs::canonical(target, ec);
        if (!ec)
            return real;
    }
    return target;
}

void RemoveTemporary(const fs::path& path)
{
    const auto lock = detail::TemporariesLock();
    std::error_code ec;
    fs::remove(path, ec);
    detail::DropTemporary(path);
}

}  // namespace

std::string ReplacementFile::temporaryPrefix(const fs::path& target)
{
    std::string name = NameFromPath(target.filename());
    if (name.size() > kMaxNameBytes) {
        // If a two-byte character fills bytes 199 and 200, name[200] is a continuation byte, so
        // cut drops to 199 and the whole character goes.
        std::size_t cut = kMaxNameBytes;
        // Never cut a UTF-8 sequence in two.
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;
        name.resize(cut);
    }
    return "." + name + std::string(kMarker);
}

void ReplacementFile::removeStale(const fs::path& target)
{
    const std::string prefix = temporaryPrefix(target);
    fs::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    std::error_code ec;
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    const unsigned long self = CurrentProcess();
    // A folder that cannot be listed only ends the clean-up; it raises no error.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = NameFromPath(it->path().filename());
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const unsigned long pid = ProcessOf(std::string_view(name).substr(prefix.size()));
        // Files carrying this process's own id are kept, since another ReplacementFile here may
        // still be writing one.
        if (pid == 0 || pid == self || ProcessRuns(pid))
            continue;
        std::error_code removeError;
        fs::remove(it->path(), removeError);
    }
}

ReplacementFile::ReplacementFile(const fs::path& target) : targetName_(NameFromPath(target)), target_(Resolved(target))
{
    FileScope::noteWrite(target);
    std::error_code ec;
    const fs::file_status status = fs::status(target_, ec);
    const bool exists = !ec && fs::exists(status);
    if (exists && !fs::is_regular_file(status)) {
        // A device or a pipe cannot be replaced; it gets the bytes as they come.
        direct_ = true;
        temporary_ = target_;
        file_ = OpenFile(target_, "wb");
        if (!file_)
            throw FileError("Cannot create file \"" + targetName_ + "\": " + ErrorText(errno));
        return;
    }
    if (exists) {
        // A file the user may not write stays refused, as when it was
        // opened for writing itself; opening it to append changes nothing.
        std::FILE* probe = OpenFile(target_, "ab");
        if (!probe)
            throw FileError("Cannot create file \"" + targetName_ + "\": " + ErrorText(errno));
        std::fclose(probe);
    }

    removeStale(target_);
    const std::string prefix = temporaryPrefix(target_);
    const std::string pid = std::to_string(CurrentProcess());
    // Created and made known under one lock, so that an interrupt removes it.
    const auto lock = detail::TemporariesLock();
    // With process id 4711 the names end in "4711", "4711-1", "4711-2" and so on; if the one
    // ending in "-100" is taken as well, the constructor gives up.
    for (int attempt = 0;; ++attempt) {
        std::string name = prefix + pid;
        if (attempt > 0)
            name += "-" + std::to_string(attempt);
        temporary_ = target_.parent_path() / PathFromName(name);
        // Cleared so that the EEXIST test below cannot see a value left by an earlier call.
        errno = 0;
        file_ = OpenExclusive(temporary_);
        if (file_) {
            detail::AddTemporary(temporary_);
            break;
        }
        if (errno != EEXIST || attempt >= 100)
            throw FileError("Cannot create file \"" + targetName_ + "\": " + ErrorText(errno));
    }
    if (exists) {
        // The rename puts a new file in the target's place, so the old permissions are copied over
        // first; failing to copy them does not stop the write.
        const fs::perms permissions = fs::status(target_, ec).permissions();
        if (!ec)
            fs::permissions(temporary_, permissions, ec);
    }
}

// The source is left with neither a stream nor a finished file, so its destructor's discard() does
// nothing and the temporary file has one owner.
ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : targetName_(std::move(other.targetName_)),
      target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)),
      file_(std::exchange(other.file_, nullptr)),
      direct_(other.direct_),
      finished_(std::exchange(other.finished_, false))
{
}

ReplacementFile::~ReplacementFile()
{
    discard();
}

// Does nothing after a commit or an earlier discard, because file_ is null and finished_ is false
// by then.
void ReplacementFile::discard() noexcept
{
    if (file_)
        std::fclose(std::exchange(file_, nullptr));
    else if (!std::exchange(finished_, false))
        return;
    if (!direct_)
        RemoveTemporary(temporary_);
}

void ReplacementFile::finish()
{
    if (!file_)
        throw FileError("Cannot write file \"" + targetName_ + "\": the file is closed");
    errno = 0;
    // Closing writes out the last buffered bytes, so a full disk may show only here. errno is
    // saved at once, before the removal can change it.
    const int closed = std::fclose(std::exchange(file_, nullptr));
    const int closeError = errno;
    if (closed != 0) {
        if (!direct_)
            RemoveTemporary(temporary_);
        throw FileError("Cannot write file \"" + targetName_ + "\": " + ErrorText(closeError));
    }
    finished_ = true;
}

void ReplacementFile::commit()
{
    if (!finished_)
        finish();
    if (direct_) {
        finished_ = false;
        return;
    }
    // Once the scope has taken the file, the rename is left to it and the target still holds its
    // old bytes.
    if (FileScope::hold(*this))
        return;
    replaceTarget();
}

void ReplacementFile::replaceTarget()
{
    if (!finished_)
        finish();
    // Cleared before the rename because both outcomes settle the temporary file here, leaving
    // nothing for the destructor to remove.
    finished_ = false;
    if (direct_)
        return;
    const auto lock = detail::TemporariesLock();
    std::error_code ec;
    fs::rename(temporary_, target_, ec);
    if (ec) {
        RemoveTemporary(temporary_);
        throw FileError("Cannot write file \"" + targetName_ + "\": " + ec.message());
    }
    detail::DropTemporary(temporary_);
}

}  // namespace marlix
