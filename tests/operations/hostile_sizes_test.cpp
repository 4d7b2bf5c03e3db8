// Inputs that announce far more than they hold, or hold far more than any
// real file: each ends in a clear error or a correct result, in a child
// process whose address space is limited, so that a reader that trusts a
// count or keeps a huge line whole fails the test instead of the machine.

#include "formats/landmark_file.h"
#include "formats/lmk_file.h"
#include "formats/qmx_reader.h"
#include "formats/text_reader.h"
#include "model/lmkcomm.h"
#include "operations/splitQmxFile.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <string>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer with this macro and Clang through __has_feature. The feature test
// sits in an #if of its own, since a compiler without __has_feature could not parse it in the same
// condition.
#define MARLIX_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MARLIX_UNDER_ASAN 1
#endif
#endif

namespace marlix {
namespace {

namespace fs = std::filesystem;

// The outcome of one reader run in a child process.
struct Outcome {
    // The first three values double as the child's exit codes 0, 1 and 2, which the parent casts
    // back to Kind, so their order must not change. Crashed is the default and stands for every
    // other ending.
    enum Kind { Done, Error, OutOfMemory, Crashed } kind = Crashed;
    std::string message;  // the error's message, or the result's summary
};

// Runs `body` in a child limited to 1 GiB of address space (not under
// AddressSanitizer, which reserves far more up front). `body` returns a
// summary of its result; the program's errors give their message.
Outcome RunBounded(const std::function<std::string()>& body)
{
#ifdef _WIN32
    (void)body;
    // This default result says Crashed, but no test compares it: the fixture's SetUp skips the
    // tests on Windows.
    return {};
#else
    // The pipe carries the child's text to the parent; the exit code carries the kind.
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    // Empties the stdio buffers before the fork, so that the child does not inherit pending output
    // and print it a second time.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
#ifndef MARLIX_UNDER_ASAN
        // Set after the fork, so the test process keeps its own limit. Soft and hard limit are
        // both 1 << 30 = 1073741824 bytes; an operator new that would pass them throws
        // std::bad_alloc, caught below as code 2.
        const rlimit limit{rlim_t{1} << 30, rlim_t{1} << 30};
        ::setrlimit(RLIMIT_AS, &limit);
#endif
        // The child leaves through _exit with this code, so the exit handlers and static
        // destructors inherited from the test process do not run twice.
        int code = 0;
        std::string text;
        try {
            text = body();
        } catch (const MarlixError& e) {
            code = 1;
            text = e.what();
        } catch (const std::bad_alloc&) {
            code = 2;
        }
        // A failed write gives code 3, which is outside the range the parent accepts, so the
        // result stays Crashed instead of passing with a lost message.
        if (!text.empty() && ::write(fds[1], text.data(), text.size()) < 0)
            code = 3;
        ::_exit(code);
    }
    ::close(fds[1]);
    Outcome result;
    char buffer[4096];
    ssize_t n;
    // Reads until end of file, which comes only because the parent has closed its own write end
    // above. The pipe is drained before waitpid: a child blocked on a full pipe would never exit
    // if the parent waited first.
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
        result.message.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal, or one with a code above 2, leaves the default Crashed.
    if (WIFEXITED(status) && WEXITSTATUS(status) <= 2)
        result.kind = static_cast<Outcome::Kind>(WEXITSTATUS(status));
    return result;
#endif
}

class HostileSizes : public ::testing::Test {
protected:
    void SetUp() override
    {
#ifdef _WIN32
        GTEST_SKIP() << "needs fork and resource limits";
#endif
    }

    std::string Write(const std::string& name, const std::string& bytes)
    {
        marlix::test::WriteBytes(dir_ / name, bytes);
        return (dir_ / name).string();
    }

    // The summaries run inside the child. The loaded data stays there, and only this short text
    // crosses the pipe.
    static std::string LmkSummary(const fs::path& path)
    {
        auto list = LoadLmkFile(path, NumberFormat{});
        return "specimens: " + std::to_string(list->Count());
    }
    static std::string QmxSummary(const fs::path& path)
    {
        TextReader reader(path);
        QmxMatrix m;
        ReadQmxMatrix(reader, NumberFormat{}, m);
        return "matrix: " + std::to_string(m.nRows) + "x" + std::to_string(m.nCols);
    }
    // The split operation has a matrix reader of its own, so the same hostile files are tried on
    // both readers and the expected messages differ.
    static std::string SplitQmxSummary(const fs::path& path)
    {
        TextReader reader(path);
        const ops::SplitQmxInput in = ops::ReadSplitQmxMatrix(reader, NumberFormat{});
        return "matrix: " + std::to_string(in.nRows) + "x" + std::to_string(in.nCols);
    }

    // Must stay declared before dir_, whose initializer calls temp_.path().
    marlix::test::TempDir temp_;
    fs::path dir_ = temp_.path();
};

// For Done, message is the summary that the reader function returns; for Error it is the full
// error text.
struct HostileCase {
    const char* name;
    std::string text;
    Outcome::Kind kind;
    std::string message;
};

TEST_F(HostileSizes, CountsBeyondTheFile)
{
    // The end-of-file messages name how many items were really read, which shows that the reader
    // went by the data and not by the count. Storage for 2000000000 landmarks would break the
    // limit even at one byte each. RADII=-2147483648 is reported without its sign, as 2147483648,
    // a value beyond a 32-bit int. CHAIN is refused for its count alone, against a maximum of
    // 12000.
    const std::vector<HostileCase> cases{
        {"lm", "LM=2000000000\n1 2\n3 4\n5 6\n", Outcome::Error,
         "Error in file,\nend of file reached after 3 of 2000000000 landmarks\nfor specimen 1 (ID=0)"},
        {"points", "LM=1\n1 2\nCURVES=1\nPOINTS=999999999\n1 2\n", Outcome::Error,
         "Error in file,\nend of file reached after 1 of 999999999 curve points\nfor specimen 1 (ID=0)"},
        {"radii", "LM=1\n1 2\nOUTLINES=1\nRADII=-2147483648\n1 1 0 0\n1 2 3\n", Outcome::Error,
         "Error in file,\nend of file reached after 3 of 2147483648 radii\nfor specimen 1 (ID=0)"},
        {"curves", "LM=1\n1 2\nCURVES=2147483647\nPOINTS=1\n1 2\n", Outcome::Error,
         "Error in file,\nend of file reached after 1 of 2147483647 curves\nfor specimen 1 (ID=0)"},
        {"outlines", "LM=1\n1 2\nOUTLINES=2147483647\nPOINTS=1\n1 2\n", Outcome::Error,
         "Error in file,\nend of file reached after 1 of 2147483647 outlines\nfor specimen 1 (ID=0)"},
        {"chain", "LM=1\n1 2\nOUTLINES=1\nCHAIN=999999999\n1 1\n0123\n", Outcome::Error,
         "Error in file,\nCHAIN=999999999 is longer than 12000 codes\nfor specimen 1 (ID=0)"},
    };
    for (const auto& c : cases) {
        const std::string path = Write(std::string(c.name) + ".lmk", c.text);
        const Outcome o = RunBounded([&] { return LmkSummary(path); });
        EXPECT_EQ(o.kind, c.kind) << c.name << ": " << o.message;
        EXPECT_EQ(o.message, c.message) << c.name;
    }
    // The header announces 2147483647 rows of 2 columns, but two rows follow, so both readers must
    // stop at row 3.
    const std::string qmx = Write("rows.qmx", "1 2147483647 2 0 9999\n1 2\n3 4\n");
    const Outcome m = RunBounded([&] { return QmxSummary(qmx); });
    EXPECT_EQ(m.kind, Outcome::Error) << m.message;
    EXPECT_EQ(m.message, "End of file reading row 3.");
    const Outcome s = RunBounded([&] { return SplitQmxSummary(qmx); });
    EXPECT_EQ(s.kind, Outcome::Error) << s.message;
    EXPECT_EQ(s.message, "End of file encountered when trying to read row 3 column 1 from line 2 of input file.");
    // Now the columns are huge: both data lines go into row 1, and the file ends before that row
    // is full.
    const std::string cols = Write("cols.qmx", "1 2 2147483647 0 9999\n1 2\n3 4\n");
    const Outcome c = RunBounded([&] { return QmxSummary(cols); });
    EXPECT_EQ(c.kind, Outcome::Error) << c.message;
    EXPECT_EQ(c.message, "End of file reading row 1.");
}

TEST_F(HostileSizes, LongLinesAndNulBytes)
{
    // 10 << 20 is 10485760 characters, well below the 64 MB at which a line is refused for its
    // length, so these cases must end in a format error or a normal result.
    const std::string longLine(10 << 20, 'x');
    const std::string nuls(1 << 20, '\0');
    const std::vector<HostileCase> lmkCases{
        {"long_first_line", longLine, Outcome::Error, "Invalid format: a lmk file must begin with LM= or LM3="},
        {"long_id", "LM=1\n1 2\nID=" + longLine, Outcome::Done, "specimens: 1"},
        {"long_coordinates", "LM=1\n1 2" + std::string(10 << 20, ' ') + "\n", Outcome::Done, "specimens: 1"},
        {"nul_bytes", nuls, Outcome::Done, "specimens: 0"},
    };
    for (const auto& c : lmkCases) {
        const std::string path = Write(std::string(c.name) + ".lmk", c.text);
        const Outcome o = RunBounded([&] { return LmkSummary(path); });
        // Cut to 200 characters so that a wrong message quoting the huge line does not flood the
        // log. The expected texts are shorter than that, so extra text after them still fails the
        // comparison.
        EXPECT_EQ(o.kind, c.kind) << c.name << ": " << o.message.substr(0, 200);
        EXPECT_EQ(o.message.substr(0, 200), c.message) << c.name;
    }
    // The split reader takes a file without a matrix as empty.
    struct QmxCase {
        const char* name;
        std::string text;
        std::string message;
        std::string splitMessage;
    };
    const std::vector<QmxCase> qmxCases{
        {"long_first_line", longLine, "Bad format for QMX header line.", "Bad format for QMX header line."},
        {"nul_bytes", nuls, "Empty file", "matrix: 0x0"},
    };
    for (const auto& c : qmxCases) {
        const std::string path = Write(std::string(c.name) + ".qmx", c.text);
        const Outcome o = RunBounded([&] { return QmxSummary(path); });
        EXPECT_EQ(o.kind, Outcome::Error) << c.name;
        EXPECT_EQ(o.message.substr(0, 200), c.message) << c.name;
        const Outcome s = RunBounded([&] { return SplitQmxSummary(path); });
        // The split reader may end in Done or in Error depending on the case, so only the two bad
        // endings are excluded here and the message decides the rest.
        EXPECT_NE(s.kind, Outcome::OutOfMemory) << c.name;
        EXPECT_NE(s.kind, Outcome::Crashed) << c.name;
        EXPECT_EQ(s.message.substr(0, 200), c.splitMessage) << c.name;
    }
}

TEST_F(HostileSizes, TwoGigabyteSparseFile)
{
    // A hole of 2 GiB reads as NUL bytes without taking disk space; as the
    // rest of a line it is refused once the line passes the reader's limit.
    const auto sparse = [this](const std::string& name, const std::string& head) {
        // The temporary stream closes at the end of its statement, so the head is in the file
        // before resize_file extends it to 2 << 30 = 2147483648 bytes.
        const fs::path path = dir_ / name;
        std::ofstream(path, std::ios::binary) << head;
        fs::resize_file(path, std::uintmax_t{2} << 30);
        return path;
    };
    const fs::path lmk = sparse("sparse.lmk", "LM=1\n1 2\nID=");
    const Outcome o = RunBounded([&] { return LmkSummary(lmk); });
    EXPECT_EQ(o.kind, Outcome::Error);
    EXPECT_EQ(o.message, "Line 3 of file \"" + lmk.string() + "\" is longer than 64 MB");
    const fs::path qmx = sparse("sparse.qmx", "\" comment");
    const Outcome m = RunBounded([&] { return QmxSummary(qmx); });
    EXPECT_EQ(m.kind, Outcome::Error);
    EXPECT_EQ(m.message, "Line 1 of file \"" + qmx.string() + "\" is longer than 64 MB");
    fs::remove(lmk);
    fs::remove(qmx);
}

}  // namespace
}  // namespace marlix
