// marlix-cli killed (SIGKILL) at several points of a run of every command
// that writes files: each output keeps its old bytes or has the complete new
// ones, never anything between; the only things a kill leaves behind are the
// recognisable temporary files of the killed process, and the next run
// writing the same outputs removes them.

// SIGKILL, fork and waitpid are POSIX means: there is no such test on Windows.
#ifndef _WIN32

#include "support/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace marlix {
namespace {

namespace fs = std::filesystem;
using test::FileNames;
using test::ReadBytes;
using test::WriteBytes;

// About 3.4 MB: 4,000 specimens x 30 landmarks with a curve, an outline,
// variables and image paths (the writers hand over 1 MB at a time, so a
// large output is written in a few steps). `origNum` gives every specimen
// the field a random order adds, in a shuffled order.
std::string LargeLmk(bool origNum = false)
{
    std::string text;
    text.reserve(4u << 20);
    for (int s = 0; s < 4000; ++s) {
        text += "LM=30\r\n";
        for (int k = 0; k < 30; ++k)
            text += std::to_string(s % 997 + k * 3) + ".25 " + std::to_string(k * 7 + s % 13) + ".5\r\n";
        text += "CURVES=1\r\nPOINTS=3\r\n1 2\r\n3 5\r\n6 4\r\n";
        text += "OUTLINES=1\r\nPOINTS=4\r\n0 0\r\n10 0\r\n10 " + std::to_string(5 + s % 9) + "\r\n0 10\r\n";
        text += "IMAGE=C:\\pictures\\series " + std::to_string(s % 7) + "\\img" + std::to_string(s) + ".jpg\r\n";
        text += "ID=specimen " + std::to_string(s) + "\r\n";
        text += "VARIABLES=site=" + std::to_string(s % 5);
        if (origNum)
            text += ",OrigNum=" + std::to_string((s * 1237) % 4000 + 1);
        text += "\r\n";
    }
    return text;
}

pid_t Start(const std::vector<std::string>& args)
{
    std::vector<char*> argv{const_cast<char*>(MARLIX_CLI_PATH), const_cast<char*>("--yes")};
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

// The files a case needs in its folder before the run.
using Prepare = std::function<void(const fs::path& dir)>;

void LmkInput(const fs::path& dir)
{
    WriteBytes(dir / "in.lmk", LargeLmk());
}

void ScrambledInput(const fs::path& dir)
{
    WriteBytes(dir / "in.lmk", LargeLmk(true));
}

void UnbendInput(const fs::path& dir)
{
    LmkInput(dir);
    WriteBytes(dir / "curve.qmx", "\" curve points\r\n1 8 1 0\r\n1\r\n5\r\n9\r\n13\r\n17\r\n21\r\n25\r\n29\r\n");
}

void AppendInputs(const fs::path& dir)
{
    fs::create_directories(dir / "parts");
    WriteBytes(dir / "parts" / "a.lmk", LargeLmk());
    WriteBytes(dir / "parts" / "b.lmk", LargeLmk(true));
}

void ImageFolder(const fs::path& dir)
{
    fs::create_directories(dir / "pictures");
    for (int i = 0; i < 40; ++i)
        WriteBytes(dir / "pictures" / ("img" + std::to_string(i) + ".jpg"), "");
}

void QmxInput(const fs::path& dir)
{
    std::string text = "\" landmarks\r\n1 4000 60 0\r\n";
    for (int s = 0; s < 4000; ++s) {
        for (int k = 0; k < 60; ++k)
            text += std::to_string(s % 97 + k) + ".5" + (k == 59 ? "\r\n" : " ");
    }
    WriteBytes(dir / "in.qmx", text);
}

struct KillCase {
    std::string name;
    Prepare prepare;
    // The command and its arguments; "@NAME" is the file NAME of the run's folder.
    std::vector<std::string> args;
    // The files the command writes (the input itself for an in-place run).
    std::vector<std::string> outputs;
    // Whether the run lasts long enough for a kill to come while it writes.
    bool long_ = true;
};

void PrintTo(const KillCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<std::string> InFolder(const std::vector<std::string>& args, const fs::path& dir)
{
    std::vector<std::string> result;
    for (const auto& a : args)
        result.push_back(a.starts_with("@") ? (dir / a.substr(1)).string() : a);
    return result;
}

bool IsTemporaryOf(const std::string& name, pid_t pid)
{
    return name.starts_with(".") && name.ends_with(".marlix-tmp-" + std::to_string(pid));
}

class KilledRun : public ::testing::TestWithParam<KillCase> {};

TEST_P(KilledRun, LeavesEveryOutputOldOrCompleteAndOnlyItsTemporaryFiles)
{
    const KillCase& c = GetParam();
    const test::TempDir temp;
    const fs::path dir = temp.path();
    c.prepare(dir);
    const std::vector<std::string> inputs = FileNames(dir);
    const std::vector<std::string> args = InFolder(c.args, dir);

    // What a run that is not interrupted writes (in the same folder: some
    // outputs name their input), then the inputs again and old outputs.
    ASSERT_EQ(Wait(Start(args)), 0);
    std::vector<std::string> complete;
    for (const auto& output : c.outputs)
        complete.push_back(ReadBytes(dir / output));
    std::vector<std::string> expectedNames = FileNames(dir);
    c.prepare(dir);
    std::vector<std::string> old;
    for (std::size_t i = 0; i < c.outputs.size(); ++i) {
        const bool inPlace = std::find(inputs.begin(), inputs.end(), c.outputs[i]) != inputs.end();
        old.push_back(inPlace ? ReadBytes(dir / c.outputs[i]) : std::string("LM=1\r\n1 2\r\nID=old\r\n"));
        ASSERT_NE(complete[i], old[i]) << c.outputs[i];
    }
    const auto restoreOld = [&] {
        for (std::size_t i = 0; i < c.outputs.size(); ++i)
            WriteBytes(dir / c.outputs[i], old[i]);
    };
    restoreOld();
    for (const auto& output : c.outputs)
        EXPECT_TRUE(std::find(expectedNames.begin(), expectedNames.end(), output) != expectedNames.end()) << output;

    std::size_t largest = 0;
    for (const auto& bytes : complete)
        largest = std::max(largest, bytes.size());
    // Kill points: at once, when a temporary file appears, and after one
    // has reached a quarter and a half of the largest output.
    std::vector<long long> killAt{-1, 0};
    if (c.long_) {
        killAt.push_back(static_cast<long long>(largest / 4));
        killAt.push_back(static_cast<long long>(largest / 2));
    }
    int killedWhileWriting = 0;
    // A run whose writing is short may escape every kill on a busy machine:
    // it is then killed again at the first temporary file, a few times.
    for (std::size_t attempt = 0; attempt < killAt.size(); ++attempt) {
        const long long bytes = killAt[attempt];
        SCOPED_TRACE(::testing::Message() << "killed at " << bytes << " bytes written");
        const pid_t pid = Start(args);
        bool finished = false;
        while (bytes >= 0) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                finished = true;
                break;
            }
            bool reached = false;
            for (const auto& name : FileNames(dir)) {
                std::error_code ec;
                const auto size = fs::file_size(dir / name, ec);
                reached = reached || (IsTemporaryOf(name, pid) && !ec && static_cast<long long>(size) >= bytes);
            }
            if (reached)
                break;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (!finished) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        for (std::size_t i = 0; i < c.outputs.size(); ++i) {
            const std::string now = ReadBytes(dir / c.outputs[i]);
            EXPECT_TRUE(now == old[i] || now == complete[i]) << c.outputs[i] << ": " << now.size() << " bytes";
        }
        std::vector<std::string> left = FileNames(dir);
        std::erase_if(left, [&](const std::string& name) {
            return std::find(expectedNames.begin(), expectedNames.end(), name) != expectedNames.end();
        });
        for (const auto& name : left) {
            EXPECT_TRUE(IsTemporaryOf(name, pid)) << name;
        }
        killedWhileWriting += left.empty() ? 0 : 1;
        restoreOld();
        if (c.long_ && killedWhileWriting == 0 && attempt + 1 == killAt.size() && killAt.size() < 16)
            killAt.push_back(0);
    }
    if (c.long_) {
        EXPECT_GE(killedWhileWriting, 1) << "no kill came while an output was being written";
    }

    // The next run finishes the job and removes what the kills left.
    ASSERT_EQ(Wait(Start(args)), 0);
    for (std::size_t i = 0; i < c.outputs.size(); ++i)
        EXPECT_TRUE(ReadBytes(dir / c.outputs[i]) == complete[i]) << c.outputs[i];
    EXPECT_EQ(FileNames(dir), expectedNames);
}

std::vector<KillCase> Cases()
{
    return {
        {"convert_lmk", LmkInput, {"convert", "@in.lmk", "@out.lmk"}, {"out.lmk"}},
        {"convert_qmx", LmkInput, {"convert", "@in.lmk", "@out.qmx"}, {"out.qmx"}},
        {"convert_csv", LmkInput, {"convert", "@in.lmk", "@out.csv"}, {"out.csv"}},
        {"convert_matlab", LmkInput, {"convert", "@in.lmk", "@out.m"}, {"out.m"}},
        {"convert_from_qmx", QmxInput, {"convert", "@in.qmx", "@out.lmk"}, {"out.lmk"}},
        {"remove_image_paths_in_place", LmkInput, {"remove-image-paths", "@in.lmk", "@in.lmk"}, {"in.lmk"}},
        {"list_images", LmkInput, {"list-images", "@in.lmk", "@out.csv"}, {"out.csv"}, false},
        {"scramble", LmkInput, {"scramble", "--seed", "3", "@in.lmk", "@out.lmk"}, {"out.lmk"}},
        {"restore_order", ScrambledInput, {"restore-order", "@in.lmk", "@out.lmk"}, {"out.lmk"}},
        {"add_variable", LmkInput, {"add-variable", "--name", "x", "--value", "1", "@in.lmk", "@out.lmk"}, {"out.lmk"}},
        {"variable_matrix", LmkInput, {"variable-matrix", "@in.lmk", "@out.qmx"}, {"out.qmx"}, false},
        {"delete_landmarks_lmk", LmkInput, {"delete-landmarks", "--keep", "3,1,2", "@in.lmk", "@out.lmk"}, {"out.lmk"}},
        {"delete_landmarks_qmx", LmkInput, {"delete-landmarks", "--keep", "30,1", "@in.lmk", "@out.qmx"}, {"out.qmx"}},
        {"delete_outlines", LmkInput, {"delete-outlines", "@in.lmk", "@out.lmk"}, {"out.lmk"}},
        {"delete_specimens", LmkInput, {"delete-specimens", "@in.lmk", "@out.lmk"}, {"out.lmk"}},
        {"unbend", UnbendInput, {"unbend", "--curve-points", "@curve.qmx", "@in.lmk", "@out.lmk"}, {"out.lmk"}},
        {"outline_to_landmarks", LmkInput, {"outline-to-landmarks", "@in.lmk", "@out.lmk"}, {"out.lmk"}},
        {"curves_to_landmarks", LmkInput, {"curves-to-landmarks", "@in.lmk", "@out.lmk"}, {"out.lmk"}},
        {"area", LmkInput, {"area", "--landmarks", "1,5,9,13", "@in.lmk", "@out.qmx"}, {"out.qmx"}, false},
        {"split_lmk",
         LmkInput,
         {"split-lmk", "--sizes", "1500,2500", "--save-group-n", "@sizes.qmx", "@in.lmk", "@out.lmk"},
         {"out_01.lmk", "out_02.lmk", "sizes.qmx"}},
        {"split_qmx", QmxInput, {"split-qmx", "--sizes", "1000,3000", "@in.qmx", "@out.qmx"}, {"out.qmx"}},
        {"append",
         AppendInputs,
         {"append", "--group-n", "@n.qmx", "--group-id", "@id.qmx", "@parts/a.lmk", "@out.lmk"},
         {"out.lmk", "n.qmx", "id.qmx"}},
        {"build_lmk", ImageFolder, {"build-lmk", "@pictures", "@out.lmk"}, {"out.lmk"}, false},
        {"make_links", LmkInput, {"make-links", "--links", "1-2,2-3", "@in.lmk", "@out.qmx"}, {"out.qmx"}, false},
        {"make_sliders", LmkInput, {"make-sliders", "--sliders", "1:2:3", "@in.lmk", "@out.qmx"}, {"out.qmx"}, false},
        {"make_pairs",
         LmkInput,
         {"make-pairs", "--pairs", "1:2,3:4", "--reflected", "@mirrored.lmk", "@in.lmk", "@out.qmx"},
         {"out.qmx", "mirrored.lmk"}},
        {"repair", LmkInput, {"repair", "@in.lmk", "@out.lmk"}, {"out.lmk"}},
        {"plot", LmkInput, {"plot", "--layout", "overlay", "@in.lmk", "@out.svg"}, {"out.svg"}, false},
    };
}

INSTANTIATE_TEST_SUITE_P(Commands, KilledRun, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

// SIGINT, SIGTERM and SIGHUP at several points of runs that write one or
// several outputs (each output's old bytes a small file of its own): the run removes its temporary files and ends as the
// signal asks, its outputs are all old or all complete, and the progress
// line it drew is erased.
struct InterruptCase {
    KillCase run;
    int signal;
};

void PrintTo(const InterruptCase& c, std::ostream* os)
{
    *os << c.run.name << " " << c.signal;
}

class InterruptedRun : public ::testing::TestWithParam<InterruptCase> {};

pid_t StartWithStderr(const std::vector<std::string>& args, const fs::path& errFile)
{
    std::vector<char*> argv{const_cast<char*>(MARLIX_CLI_PATH), const_cast<char*>("--yes"),
                            const_cast<char*>("--progress")};
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(null, 1);
        ::dup2(err, 2);
        ::execv(MARLIX_CLI_PATH, argv.data());
        ::_exit(127);
    }
    return pid;
}

TEST_P(InterruptedRun, RemovesItsTemporaryFilesAndReplacesAllOutputsOrNone)
{
    const KillCase& c = GetParam().run;
    const int signal = GetParam().signal;
    const test::TempDir temp;
    const test::TempDir errDir;
    const fs::path dir = temp.path();
    const fs::path errFile = errDir.path() / "stderr";
    c.prepare(dir);
    const std::vector<std::string> args = InFolder(c.args, dir);
    ASSERT_EQ(Wait(Start(args)), 0);
    std::vector<std::string> complete;
    for (const auto& output : c.outputs)
        complete.push_back(ReadBytes(dir / output));
    const std::vector<std::string> expectedNames = FileNames(dir);
    const std::string old = "LM=1\r\n1 2\r\nID=old\r\n";
    const auto restoreOld = [&] {
        for (const auto& output : c.outputs)
            WriteBytes(dir / output, old);
    };
    std::size_t largest = 0;
    for (const auto& bytes : complete)
        largest = std::max(largest, bytes.size());

    int whileWriting = 0;
    for (const long long bytes : {0LL, static_cast<long long>(largest / 8), static_cast<long long>(largest / 3),
                                  static_cast<long long>(largest / 2), static_cast<long long>(largest * 9 / 10)}) {
        SCOPED_TRACE(::testing::Message() << "signal at " << bytes << " bytes written");
        restoreOld();
        const pid_t pid = StartWithStderr(args, errFile);
        bool finished = false;
        bool writing = false;
        for (;;) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                finished = true;
                break;
            }
            for (const auto& name : FileNames(dir)) {
                std::error_code ec;
                const auto size = fs::file_size(dir / name, ec);
                writing = writing || (IsTemporaryOf(name, pid) && !ec && static_cast<long long>(size) >= bytes);
            }
            if (writing)
                break;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (finished)
            continue;
        ::kill(pid, signal);
        int status = 0;
        ::waitpid(pid, &status, 0);
        const bool allOld = std::all_of(c.outputs.begin(), c.outputs.end(),
                                        [&](const std::string& o) { return ReadBytes(dir / o) == old; });
        bool allComplete = true;
        for (std::size_t i = 0; i < c.outputs.size(); ++i)
            allComplete = allComplete && ReadBytes(dir / c.outputs[i]) == complete[i];
        EXPECT_TRUE(allOld || allComplete);
        // Nothing left behind but what a finished run leaves.
        EXPECT_EQ(FileNames(dir), expectedNames);
        if (allOld) {
            ++whileWriting;
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
        }
        const std::string err = ReadBytes(errFile);
        const auto drawn = err.rfind("specimens/s");
        if (drawn != std::string::npos) {
            // The last thing on the terminal is the erased line.
            EXPECT_EQ(err.find_first_not_of(' ', err.find('\r', drawn) + 1), err.size() - 1) << err;
            EXPECT_EQ(err.back(), '\r');
        }
    }
    EXPECT_GE(whileWriting, 1) << "no signal came while an output was being written";
}

// A run reading a pipe lasts as long as its writer wants: long enough to
// show its progress line, which the interrupt must erase.
TEST(InterruptedRun, ErasesTheProgressLine)
{
    const test::TempDir temp;
    const fs::path dir = temp.path();
    const fs::path pipe = dir / "in.lmk";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    WriteBytes(dir / "out.lmk", "old");
    const fs::path errFile = dir / "stderr";
    const pid_t pid = StartWithStderr({"convert", pipe.string(), (dir / "out.lmk").string()}, errFile);
    const int writer = ::open(pipe.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    const std::string chunk = LargeLmk().substr(0, 100000);
    const std::string whole = chunk.substr(0, chunk.rfind("LM="));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool drawn = false;
    while (!drawn && std::chrono::steady_clock::now() < deadline) {
        ASSERT_EQ(::write(writer, whole.data(), whole.size()), static_cast<ssize_t>(whole.size()));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        drawn = ReadBytes(errFile).find("specimens read") != std::string::npos;
    }
    ASSERT_TRUE(drawn);
    ::kill(pid, SIGINT);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(writer);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    const std::string err = ReadBytes(errFile);
    const auto erased = err.rfind('\r', err.size() - 2);
    ASSERT_NE(erased, std::string::npos);
    EXPECT_EQ(err.back(), '\r');
    EXPECT_EQ(err.substr(erased + 1, err.size() - erased - 2).find_first_not_of(' '), std::string::npos) << err;
    EXPECT_EQ(ReadBytes(dir / "out.lmk"), "old");
    EXPECT_EQ(FileNames(dir), (std::vector<std::string>{"in.lmk", "out.lmk", "stderr"}));
}

std::vector<InterruptCase> InterruptCases()
{
    std::vector<InterruptCase> cases;
    for (const KillCase& c : Cases()) {
        if (c.name != "convert_qmx" && c.name != "split_lmk" && c.name != "append" && c.name != "make_pairs")
            continue;
        for (const int signal : {SIGINT, SIGTERM, SIGHUP})
            cases.push_back({c, signal});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Commands, InterruptedRun, ::testing::ValuesIn(InterruptCases()),
                         [](const auto& info) {
                             return info.param.run.name + "_" + std::to_string(info.param.signal);
                         });

}  // namespace
}  // namespace marlix

#endif  // _WIN32
