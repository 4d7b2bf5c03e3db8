#pragma once
// A file written whole or not at all. The text goes to a temporary file in
// the target's folder, ".NAME.marlix-tmp-PID", which replaces the target by
// a rename only once everything was written and the close succeeded. Until
// then the target keeps its old bytes; a failed or abandoned write removes
// the temporary file, and one left by a killed run is removed by the next
// run writing the same target.
//
// No fsync before the rename: the risk guarded against is a run that fails
// or is killed, after which the page cache still holds every byte written.
// A power cut right after a run may lose the new file on some file systems;
// syncing every output would cost each run the time to write it to disk.

#include <cstdio>
#include <filesystem>
#include <string>

namespace marlix {

class ReplacementFile {
public:
    /// Creates the temporary file for `target`, first removing those left
    /// behind for it by runs that no longer exist. FileError "Cannot create
    /// file" naming the target on failure; ElmkException, before anything is
    /// created, when the open FileScope's run reads or writes that file
    /// already. A target that exists and is not
    /// a regular file (a device, a pipe) is written directly.
    explicit ReplacementFile(const std::filesystem::path& target);
    ReplacementFile(ReplacementFile&&) noexcept;
    ReplacementFile& operator=(ReplacementFile&&) = delete;
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    /// Discards an uncommitted write: the target stays as it was.
    ~ReplacementFile();

    /// The open stream; null once finished, committed or discarded.
    std::FILE* stream() const { return file_; }
    /// Closes the stream and renames the temporary file over the target, or,
    /// while a run's FileScope is open, hands the finished file to the scope,
    /// which renames it with the run's other outputs. FileError "Cannot write
    /// file" naming the target on failure, after which the temporary file is
    /// gone and the target untouched.
    void commit();
    /// Renames the finished temporary file over the target now. Failures as
    /// commit()'s.
    void replaceTarget();
    /// Closes the stream but keeps the temporary file: commit() then only
    /// renames it, discard() removes it. Lets several files be written
    /// completely before any replaces its target. Failures as commit()'s.
    void finish();
    /// Closes and removes the temporary file.
    void discard() noexcept;
    /// Where the bytes go until commit (the target itself when written directly).
    const std::filesystem::path& temporaryPath() const { return temporary_; }

    /// The name prefix of the temporary files of `target`, ".NAME.marlix-tmp-".
    static std::string temporaryPrefix(const std::filesystem::path& target);
    /// Removes the temporary files of `target` whose writing process has ended.
    static void removeStale(const std::filesystem::path& target);

private:
    std::string targetName_;
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    std::FILE* file_ = nullptr;
    bool direct_ = false;
    bool finished_ = false;  // closed by finish(), not yet renamed or removed
};

}  // namespace marlix
