#include "formats/file_scope.h"

#include "formats/replacement_file.h"
#include "model/file_paths.h"
#include "model/lmkcnst.h"

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <csignal>
#include <thread>
#include <unistd.h>
#endif

namespace marlix {

namespace fs = std::filesystem;

struct FileScope::State {
    struct Noted {
        std::string name;  // as the run gave it, for messages
        bool read = false;
        bool written = false;
    };
    std::unordered_map<std::string, Noted> files;
    std::string inPlaceKey;  // the input a run may rewrite; empty when none
    std::vector<ReplacementFile> held;
};

namespace {

std::mutex scopeMutex;
FileScope::State* openScope = nullptr;

// Made once and never freed: an interrupt may come while the program ends.
std::recursive_mutex& TemporariesMutex()
{
    static auto* mutex = new std::recursive_mutex;
    return *mutex;
}

std::vector<fs::path>& Temporaries()
{
    static auto* paths = new std::vector<fs::path>;
    return *paths;
}

[[noreturn]] void RefuseOverRead(const std::string& written, const std::string& read)
{
    throw ElmkException("\"" + written + "\" is the same file as \"" + read +
                        "\", which this run reads: choose another name for the output.");
}

[[noreturn]] void RefuseTwice(const std::string& later, const std::string& earlier)
{
    throw ElmkException("\"" + later + "\" is the same file as \"" + earlier +
                        "\", which this run writes too: choose another name for one of them.");
}

}  // namespace

FileScope::FileScope(std::string_view input, std::string_view output, bool inPlace)
    : state_(std::make_unique<State>())
{
    if (!input.empty()) {
        const std::string key = FileKey(input);
        state_->files.emplace(key, State::Noted{std::string(input), true, false});
        if (inPlace && !output.empty() && FileKey(output) == key)
            state_->inPlaceKey = key;
    }
    const std::lock_guard lock(scopeMutex);
    if (openScope)
        throw std::logic_error("a file scope is open already");
    openScope = state_.get();
}

FileScope::~FileScope()
{
    {
        const std::lock_guard lock(scopeMutex);
        if (openScope == state_.get())
            openScope = nullptr;
    }
    // Outputs not committed are dropped: their targets stay as they were.
    state_->held.clear();
}

void FileScope::commit()
{
    std::vector<ReplacementFile> held;
    {
        const std::lock_guard lock(scopeMutex);
        held.swap(state_->held);
    }
    // All renamed under the lock: an interrupt finds every one in place or none.
    const auto lock = detail::TemporariesLock();
    for (ReplacementFile& file : held)
        file.replaceTarget();
}

void FileScope::noteRead(const fs::path& path)
{
    const std::lock_guard lock(scopeMutex);
    if (!openScope)
        return;
    const std::string name = NameFromPath(path);
    const std::string key = FileKey(name);
    auto [it, added] = openScope->files.try_emplace(key, State::Noted{name, true, false});
    if (added)
        return;
    if (it->second.written && key != openScope->inPlaceKey)
        RefuseOverRead(it->second.name, name);
    it->second.read = true;
}

void FileScope::noteWrite(const fs::path& path)
{
    const std::lock_guard lock(scopeMutex);
    if (!openScope)
        return;
    const std::string name = NameFromPath(path);
    const std::string key = FileKey(name);
    auto [it, added] = openScope->files.try_emplace(key, State::Noted{name, false, true});
    if (added)
        return;
    if (it->second.written)
        RefuseTwice(name, it->second.name);
    if (it->second.read && key != openScope->inPlaceKey)
        RefuseOverRead(name, it->second.name);
    it->second.written = true;
}

bool FileScope::hold(ReplacementFile& file)
{
    const std::lock_guard lock(scopeMutex);
    if (!openScope)
        return false;
    openScope->held.push_back(std::move(file));
    return true;
}

namespace detail {

std::unique_lock<std::recursive_mutex> TemporariesLock()
{
    return std::unique_lock(TemporariesMutex());
}

void AddTemporary(const fs::path& path)
{
    const auto lock = TemporariesLock();
    Temporaries().push_back(path);
}

void DropTemporary(const fs::path& path)
{
    const auto lock = TemporariesLock();
    auto& paths = Temporaries();
    const auto it = std::find(paths.rbegin(), paths.rend(), path);
    if (it != paths.rend())
        paths.erase(std::next(it).base());
}

}  // namespace detail

namespace {

std::function<void()>* interruptHook = nullptr;

// Removes every temporary file and leaves the lock taken: nothing is
// created or renamed any more while the process ends.
void CleanUpForInterrupt()
{
    auto lock = detail::TemporariesLock();
    for (const fs::path& path : Temporaries()) {
        std::error_code ec;
        fs::remove(path, ec);
    }
    Temporaries().clear();
    if (interruptHook && *interruptHook)
        (*interruptHook)();
    lock.release();
}

#ifdef _WIN32

BOOL WINAPI OnConsoleEvent(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    CleanUpForInterrupt();
    // What the system's own handler does for Ctrl+C.
    ::ExitProcess(STATUS_CONTROL_C_EXIT);
}

#else

int interruptPipe[2] = {-1, -1};

extern "C" void OnSignal(int signal)
{
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const auto ignored = ::write(interruptPipe[1], &byte, 1);
    errno = saved;
}

#endif

}  // namespace

void InstallInterruptCleanup(std::function<void()> beforeExit)
{
    interruptHook = new std::function<void()>(std::move(beforeExit));
#ifdef _WIN32
    ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
#else
    // A handler that only writes to a pipe, and a thread that does the work
    // where locks and files may be used. No signal is blocked, so that
    // programs started from here get the usual signals.
    if (::pipe(interruptPipe) != 0)
        return;
    std::thread([] {
        unsigned char byte = 0;
        for (;;) {
            const auto got = ::read(interruptPipe[0], &byte, 1);
            if (got == 1)
                break;
            if (got == 0 || errno != EINTR)
                return;
        }
        const int signal = byte;
        CleanUpForInterrupt();
        std::signal(signal, SIG_DFL);
        ::raise(signal);
        ::_exit(128 + signal);
    }).detach();
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old {};
        // A signal the process was started to ignore (nohup, a background
        // job) stays ignored.
        if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(signal, &action, nullptr);
    }
#endif
}

}  // namespace marlix
