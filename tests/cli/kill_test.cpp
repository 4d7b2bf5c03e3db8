// marlix-cli killed (SIGKILL) at several points of a long run: the output it
// was writing keeps its old bytes every time, the only thing a kill leaves
// behind is the recognisable temporary file, and the next run writing the
// same output removes it.

// SIGKILL, fork and waitpid are POSIX means: there is no such test on Windows.
#ifndef _WIN32

#include "support/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace marlix {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::WriteBytes;

// About 2.7 MB: 4,000 specimens x 30 landmarks with image paths (the
// writers hand over 1 MB at a time, so the output is written in a few steps).
std::string LargeLmk()
{
    std::string text;
    text.reserve(3u << 20);
    for (int s = 0; s < 4000; ++s) {
        text += "LM=30\r\n";
        for (int k = 0; k < 30; ++k)
            text += std::to_string(s % 997 + k) + ".25 " + std::to_string(k * 7 + s % 13) + ".5\r\n";
        text += "IMAGE=C:\\pictures\\series " + std::to_string(s % 7) + "\\img" + std::to_string(s) + ".jpg\r\n";
        text += "ID=specimen " + std::to_string(s) + "\r\n";
    }
    return text;
}

pid_t Start(const std::vector<std::string>& args)
{
    std::vector<char*> argv{const_cast<char*>(MARLIX_CLI_PATH)};
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execv(MARLIX_CLI_PATH, argv.data());
        ::_exit(127);
    }
    return pid;
}

int Wait(pid_t pid)
{
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct KillCase {
    std::string name;
    std::string command;
    std::string output;  // empty: the input is rewritten in place
};

void PrintTo(const KillCase& c, std::ostream* os)
{
    *os << c.name;
}

class KilledRun : public ::testing::TestWithParam<KillCase> {};

TEST_P(KilledRun, LeavesTheOldOutputAndOnlyItsTemporaryFile)
{
    const KillCase& c = GetParam();
    const test::TempDir temp;
    const fs::path dir = temp.path() / "work";
    fs::create_directories(dir);
    const fs::path input = dir / "in.lmk";
    const fs::path output = c.output.empty() ? input : dir / c.output;
    const std::string large = LargeLmk();
    WriteBytes(input, large);
    const std::string old = c.output.empty() ? large : std::string("LM=1\r\n1 2\r\nID=old\r\n");
    if (!c.output.empty())
        WriteBytes(output, old);

    // What a run that is not interrupted writes.
    const fs::path referenceDir = temp.path() / "reference";
    fs::create_directories(referenceDir);
    WriteBytes(referenceDir / "in.lmk", large);
    const fs::path referenceOut = c.output.empty() ? referenceDir / "in.lmk" : referenceDir / c.output;
    ASSERT_EQ(Wait(Start({c.command, (referenceDir / "in.lmk").string(), referenceOut.string()})), 0);
    const std::string complete = ReadBytes(referenceOut);
    ASSERT_NE(complete, old);

    const std::vector<std::string> args{c.command, input.string(), output.string()};
    const std::string temporaryPrefix = "." + output.filename().string() + ".marlix-tmp-";
    // Kill points: at once, when the temporary file appears, and after it
    // has reached a quarter and a half of the complete output.
    const std::vector<long long> killAt{-1, 0, static_cast<long long>(complete.size() / 4),
                                        static_cast<long long>(complete.size() / 2)};
    int killedWhileWriting = 0;
    for (const long long bytes : killAt) {
        SCOPED_TRACE(::testing::Message() << "killed at " << bytes << " bytes written");
        const pid_t pid = Start(args);
        const fs::path temporary = dir / (temporaryPrefix + std::to_string(pid));
        bool finished = false;
        while (bytes >= 0) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                finished = true;
                break;
            }
            std::error_code ec;
            const auto size = fs::file_size(temporary, ec);
            if (!ec && static_cast<long long>(size) >= bytes)
                break;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (!finished) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        // The output is the old one, or the complete new one when the run
        // finished before the kill; never anything between.
        const std::string now = ReadBytes(output);
        if (now == complete) {
            WriteBytes(output, old);  // the next kill starts from the old output again
        } else {
            EXPECT_EQ(now.size(), old.size());
            EXPECT_TRUE(now == old);
        }
        std::vector<std::string> left = Names(dir);
        std::erase(left, input.filename().string());
        std::erase(left, output.filename().string());
        if (!left.empty()) {
            EXPECT_EQ(left, std::vector<std::string>{temporary.filename().string()});
            ++killedWhileWriting;
        }
    }
    EXPECT_GE(killedWhileWriting, 1) << "no kill came while the output was being written";

    // The next run finishes the job and removes what the kills left.
    ASSERT_EQ(Wait(Start(args)), 0);
    EXPECT_TRUE(ReadBytes(output) == complete);
    std::vector<std::string> expected{input.filename().string(), output.filename().string()};
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    EXPECT_EQ(Names(dir), expected);
}

INSTANTIATE_TEST_SUITE_P(Commands, KilledRun,
                         ::testing::Values(KillCase{"convert_lmk", "convert", "out.lmk"},
                                           KillCase{"convert_qmx", "convert", "out.qmx"},
                                           KillCase{"remove_image_paths_in_place", "remove-image-paths", ""}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace marlix

#endif  // _WIN32
