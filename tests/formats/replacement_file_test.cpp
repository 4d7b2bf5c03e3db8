// Outputs are replaced whole or not at all: the writer's file takes the
// target's place only at a successful close.

#include "formats/replacement_file.h"
#include "formats/text_writer.h"
#include "model/lmkcnst.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#include <process.h>
#else
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace marlix {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using ::testing::ThrowsMessage;
using test::ReadBytes;
using test::WriteBytes;


// Temporary files carry the process id in their names, so the tests need it to predict those
// names.
unsigned long ProcessId()
{
#ifdef _WIN32
    return static_cast<unsigned long>(::_getpid());
#else
    return static_cast<unsigned long>(::getpid());
#endif
}

#ifndef _WIN32
// Writes past `bytes` fail with EFBIG, as on a full disk, while it lives.
class FileSizeLimit {
public:
    // Lowers only the soft limit and keeps the hard one, so an ordinary process may raise it again
    // in the destructor.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        // By default this signal ends the process. It is ignored before the limit drops, so that a
        // write over the limit returns an error instead.
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, old_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit goes back first, so the signal stays ignored for as long as the low limit holds.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*previous_)(int) = nullptr;
};
#endif

TEST(ReplacementFile, TheTargetKeepsItsBytesUntilCloseAndNothingElseRemains)
{
    const test::TempDir dir;
    const fs::path target = dir.path() / "out.lmk";
    WriteBytes(target, "old\r\n");
    // The 64-byte buffer is far smaller than the 6000 bytes written, so data has reached the disk
    // before close and must be in the temporary file, not the target.
    TextWriter writer(target, 64);
    for (int k = 0; k < 1000; ++k)
        writer.writeLine("LM=1");
    EXPECT_EQ(ReadBytes(target), "old\r\n");
    EXPECT_EQ(test::FileNames(dir.path()), (std::vector<std::string>{".out.lmk.marlix-tmp-" + std::to_string(ProcessId()),
                                                           "out.lmk"}));
    writer.close();
    // "LM=1" with CR LF is 6 bytes, times 1000 lines.
    EXPECT_EQ(ReadBytes(target).size(), 6000u);
    EXPECT_EQ(test::FileNames(dir.path()), std::vector<std::string>{"out.lmk"});
}

TEST(ReplacementFile, AFinishedFileWaitsForItsCommit)
{
    // Several files replaced together: each is written and closed first.
    const test::TempDir dir;
    const fs::path first = dir.path() / "a.lmk";
    const fs::path second = dir.path() / "b.lmk";
    WriteBytes(first, "old a");
    WriteBytes(second, "old b");
    std::vector<ReplacementFile> finished;
    for (const fs::path& target : {first, second}) {
        TextWriter writer(target);
        writer.writeLine("new");
        // finish() hands the written file over, so it outlives the writer, which is destroyed at
        // the end of each pass.
        finished.push_back(writer.finish());
    }
    EXPECT_EQ(ReadBytes(first), "old a");
    // Two untouched targets and two temporary files waiting beside them.
    EXPECT_EQ(test::FileNames(dir.path()).size(), 4u);
    for (ReplacementFile& file : finished)
        file.commit();
    EXPECT_EQ(ReadBytes(first), "new\r\n");
    EXPECT_EQ(ReadBytes(second), "new\r\n");

    // Dropped before its commit, a finished file leaves the target as it was.
    {
        TextWriter writer(first);
        writer.writeLine("newer");
        // Leaves the block without a commit, and its destructor must remove the temporary file.
        ReplacementFile dropped = writer.finish();
    }
    EXPECT_EQ(ReadBytes(first), "new\r\n");
    EXPECT_EQ(test::FileNames(dir.path()), (std::vector<std::string>{"a.lmk", "b.lmk"}));
}

TEST(ReplacementFile, AnEmptyOutputIsWritten)
{
    const test::TempDir dir;
    const fs::path target = dir.path() / "empty.lmk";
    WriteBytes(target, "old\r\n");
    TextWriter writer(target);
    // Nothing was ever written, yet close must still put the empty file in place of the old one.
    writer.close();
    EXPECT_EQ(ReadBytes(target), "");
}

// Resource limits, fork, symbolic links and permission bits are POSIX means.
#ifndef _WIN32
// A writer left without close, and writes that fail while writing and at
// close: the target is as it was (or still absent) and no temporary file
// remains.
TEST(ReplacementFile, AFailedOrAbandonedWriteLeavesTheTargetAsItWas)
{
    for (const bool existed : {true, false}) {
        for (const int failure : {0, 1, 2}) {
            SCOPED_TRACE(::testing::Message() << "existed " << existed << ", failure " << failure);
            const test::TempDir dir;
            const fs::path target = dir.path() / "out.qmx";
            if (existed)
                WriteBytes(target, "old bytes\r\n");
            // For an absent target this only records what reading a missing file gives; the check
            // of the file names below proves that none was created.
            const auto before = ReadBytes(target);
            {
                // Declared before the writer and so destroyed after it: the writer cleans up while
                // the limit still holds.
                const FileSizeLimit limit(failure == 0 ? RLIM_INFINITY : 1000);
                // A small buffer fails while writing, the default one at close.
                TextWriter writer(target, failure == 1 ? 64 : TextWriter::kDefaultBufferSize);
                auto writeAll = [&] {
                    // 200 lines of 17 bytes make 3400, well past the limit of 1000. The default
                    // buffer must hold all of it for the failure to wait until close.
                    for (int k = 0; k < 200; ++k)
                        writer.writeLine("1.00000 2.00000");
                };
                const std::string named = "Cannot write file \"" + target.string() + "\": ";
                if (failure == 0) {
                    writeAll();  // and dropped without close
                } else if (failure == 1) {
                    EXPECT_THAT(writeAll, ThrowsMessage<FileError>(StartsWith(named)));
                } else {
                    writeAll();
                    EXPECT_THAT([&] { writer.close(); }, ThrowsMessage<FileError>(StartsWith(named)));
                }
            }
            EXPECT_EQ(ReadBytes(target), before);
            EXPECT_EQ(test::FileNames(dir.path()), existed ? std::vector<std::string>{"out.qmx"} : std::vector<std::string>{});
        }
    }
}

TEST(ReplacementFile, LeftoversOfEndedRunsAreRemovedOthersKept)
{
    const test::TempDir dir;
    const fs::path target = dir.path() / "out.lmk";
    // A process that has ended: a child reaped at once.
    const pid_t child = ::fork();
    // The child leaves through _exit, which skips the exit handlers and stream buffers it shares
    // with the test program. The parent then reaps it, since an unreaped child would still hold
    // its process id.
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    const std::string ended = ".out.lmk.marlix-tmp-" + std::to_string(child);
    const std::string endedSecond = ended + "-3";
    // The parent of this test is still running, so its file may be in use and must stay.
    const std::string running = ".out.lmk.marlix-tmp-" + std::to_string(::getppid());
    const std::string otherTarget = ".other.lmk.marlix-tmp-" + std::to_string(child);
    // "12x" is not a process id, so this name does not count as a leftover.
    const std::string notOurs = ".out.lmk.marlix-tmp-12x";
    for (const auto& name : {ended, endedSecond, running, otherTarget, notOurs})
        WriteBytes(dir.path() / name, "half");
    TextWriter writer(target);
    writer.writeLine("new");
    writer.close();
    auto expected = std::vector<std::string>{running, otherTarget, notOurs, "out.lmk"};
    // Sorted to match the order in which the names are listed.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(test::FileNames(dir.path()), expected);
}

TEST(ReplacementFile, KeepsPermissionsAndLinks)
{
    const test::TempDir dir;
    const fs::path real = dir.path() / "real.lmk";
    const fs::path link = dir.path() / "link.lmk";
    WriteBytes(real, "old\r\n");
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(real, link);
    {
        // Written through the link: the file behind it must be replaced, not the link itself, and
        // the new file must take over the old permission bits.
        TextWriter writer(link);
        writer.writeLine("new");
        writer.close();
    }
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadBytes(real), "new\r\n");
    EXPECT_EQ(fs::status(real).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(ReplacementFile, RefusesAFileTheUserMayNotWrite)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root";
    const test::TempDir dir;
    const fs::path real = dir.path() / "real.lmk";
    WriteBytes(real, "new\r\n");
    fs::permissions(real, fs::perms::owner_read);
    // A rename needs write permission on the directory only and would replace a read-only file.
    // The refusal must therefore come from a check on the target, already when the writer is
    // opened.
    EXPECT_THAT([&] { TextWriter w(real); },
                ThrowsMessage<FileError>("Cannot create file \"" + real.string() + "\": Permission denied"));
    EXPECT_EQ(ReadBytes(real), "new\r\n");
}

#endif

TEST(ReplacementFile, ADeviceIsWrittenDirectly)
{
    if (!fs::exists("/dev/null"))
        GTEST_SKIP() << "no /dev/null";
    // Putting a finished file in place of the device would leave an ordinary file at that path,
    // hence the check that it is still a character device.
    TextWriter writer("/dev/null");
    writer.writeLine("gone");
    writer.close();
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST(ReplacementFile, LongNamesGetAShortenedPrefix)
{
    const std::string name(250, 'n');
    const std::string prefix = ReplacementFile::temporaryPrefix(fs::path("/x") / name);
    EXPECT_THAT(prefix, StartsWith("." + std::string(200, 'n')));
    EXPECT_THAT(prefix, HasSubstr(".marlix-tmp-"));
    // Common file systems allow 255 bytes in a name. The dot, 200 letters and the 12-character
    // marker make 213, and the 20 added here leave room for what follows the prefix.
    EXPECT_LT(prefix.size() + 20, 255u);
}

}  // namespace
}  // namespace marlix
