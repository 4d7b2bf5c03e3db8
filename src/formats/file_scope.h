#pragma once
// The files of one run, so that a run never writes over a file it reads or
// writes already, and leaves nothing half done:
// - Every file the run reads (TextReader) and every file it is about to
//   write (ReplacementFile) is noted by its FileKey. A file to write that is
//   one the run reads or writes already, or a file to read that the run
//   writes, is refused (ElmkException naming both) before its bytes are
//   touched. The one exception is the run's in-place pair: an operation that
//   rewrites its input on purpose.
// - The outputs the run closes wait in the scope and replace their targets
//   together at commit(); a scope ended without commit() drops them, so a
//   run that fails replaces none of its outputs.
// One scope is open at a time in the process; without one, nothing is noted
// and each output replaces its target as soon as it is closed.
//
// Besides, every temporary file of an output being written is known here,
// so that an interrupted process (InstallInterruptCleanup) removes them.

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace marlix {

class ReplacementFile;

class FileScope {
public:
    /// Opens the run's scope. `input` (a file or folder the run reads, or
    /// empty) is noted as read; `output` may be the same file as `input`
    /// when `inPlace` says that the run may rewrite its input.
    explicit FileScope(std::string_view input = {}, std::string_view output = {}, bool inPlace = true);
    ~FileScope();
    FileScope(const FileScope&) = delete;
    FileScope& operator=(const FileScope&) = delete;

    /// Puts every output the run closed in place, in the order closed.
    /// FileError when a rename fails; the outputs not yet renamed are dropped.
    void commit();

    /// Notes a file the open scope's run reads (nothing without a scope).
    static void noteRead(const std::filesystem::path& path);
    /// Notes a file the open scope's run is about to write (nothing without
    /// a scope).
    static void noteWrite(const std::filesystem::path& path);
    /// Takes over a finished output until commit(); false when no scope is
    /// open, and the caller puts it in place itself.
    static bool hold(ReplacementFile& file);

    struct State;

private:
    std::unique_ptr<State> state_;
};

/// Makes SIGINT, SIGTERM and SIGHUP (on Windows Ctrl+C, Ctrl+Break and the
/// console's closing) remove the temporary files of every output being
/// written, call `beforeExit` (which must only erase what the program shows,
/// from any thread) and end the process as the signal would. Call it first
/// in main, before any thread is started.
void InstallInterruptCleanup(std::function<void()> beforeExit = {});

namespace detail {
/// The temporary files being written, for the interrupt's clean-up. Creating,
/// renaming and removing one happens under TemporariesLock, so that an
/// interrupt sees each file either written or gone.
std::unique_lock<std::recursive_mutex> TemporariesLock();
void AddTemporary(const std::filesystem::path& path);
void DropTemporary(const std::filesystem::path& path);
}  // namespace detail

}  // namespace marlix
