// Every command that writes files, run against outputs that cannot be written
// and inputs that cannot be read: a file error, exit status 1, no line
// claiming success, and input files byte for byte as they were.

#include "support/cli_runner.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace marlix {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using marlix::test::runCli;

std::string Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Put(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Two 2D specimens with everything the commands look at: 6 landmarks, a
// curve, an XY outline, an image with a path, an ID, variables with the
// original order.
const char* const kRichLmk =
    "LM=6\r\n0 0\r\n1 1\r\n2 4\r\n3 9\r\n4 16\r\n5 3\r\n"
    "CURVES=1\r\nPOINTS=3\r\n1 2\r\n2 3\r\n3 4\r\n"
    "OUTLINES=1\r\nPOINTS=4\r\n0 0\r\n4 0\r\n4 4\r\n0 4\r\n"
    "IMAGE=pics/a.jpg\r\nID=one\r\nVARIABLES=OrigNum=2,w=1\r\n"
    "LM=6\r\n0 0.1\r\n1 1\r\n2 4.2\r\n3 9\r\n4 15.9\r\n5 2\r\n"
    "CURVES=1\r\nPOINTS=3\r\n1 1\r\n2 2\r\n3 3\r\n"
    "OUTLINES=1\r\nPOINTS=4\r\n0 0\r\n2 0\r\n2 2\r\n0 2\r\n"
    "IMAGE=pics/b.jpg\r\nID=two\r\nVARIABLES=OrigNum=1,w=2\r\n";

const char* const kQmx = "\" two rows\r\n1 2 12 0 9999\r\n"
                         "0 0 1 1 2 4 3 9 4 16 5 3\r\n0 0 1 1 2 4 3 9 4 16 5 2\r\n";

// One command: its arguments ("@IN" and "@OUT" stand for the input and the
// output, "@DIR/" and "@INDIR/" for their directories), the input's and the
// output's names.
struct WriteCase {
    std::string name;
    std::vector<std::string> args;
    std::string input = "in.lmk";
    std::string output = "out.lmk";
    // How a missing input is reported: "File not found,bad name? (...)", or
    // the file-open error naming it (add variable and split QMX give no
    // message of their own).
    enum { Specified, FileErrorNamingIt } missingInput = Specified;
};

void PrintTo(const WriteCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<WriteCase> Cases()
{
    return {
        {"scramble", {"scramble", "--seed", "7", "@IN", "@OUT"}, "plain.lmk"},
        {"restore_order", {"restore-order", "@IN", "@OUT"}},
        {"build_lmk", {"build-lmk", "@IN", "@OUT"}, "pics/a.jpg", "out.lmk"},
        {"add_variable", {"add-variable", "--name", "v", "--value", "1", "@IN", "@OUT"}, "in.lmk", "out.lmk", WriteCase::FileErrorNamingIt},
        {"variable_matrix", {"variable-matrix", "@IN", "@OUT"}, "in.lmk", "out.qmx"},
        {"append", {"append", "--group-n", "@DIR/n.qmx", "@IN", "@OUT"}, "pics/in.lmk", "out.lmk"},
        {"delete_landmarks", {"delete-landmarks", "--keep", "3,1", "@IN", "@OUT"}, "in.lmk", "out.lmk", WriteCase::Specified},
        {"delete_outlines", {"delete-outlines", "@IN", "@OUT"}},
        {"convert_qmx", {"convert", "@IN", "@OUT"}, "in.lmk", "out.qmx", WriteCase::Specified},
        {"convert_csv", {"convert", "@IN", "@OUT"}, "in.lmk", "out.csv", WriteCase::Specified},
        {"convert_matlab", {"convert", "@IN", "@OUT"}, "in.lmk", "out.m", WriteCase::Specified},
        {"convert_lmk", {"convert", "@IN", "@OUT"}, "in.qmx", "out.lmk", WriteCase::Specified},
        {"split_qmx", {"split-qmx", "--sizes", "1,1", "@IN", "@OUT"}, "in.qmx", "out.qmx", WriteCase::FileErrorNamingIt},
        {"make_links", {"make-links", "--links", "1-2,2-3", "@IN", "@OUT"}, "in.lmk", "out.qmx"},
        {"make_sliders", {"make-sliders", "--sliders", "1:2:3", "@IN", "@OUT"}, "in.lmk", "out.qmx"},
        {"unbend", {"unbend", "--curve-points", "@INDIR/curve.qmx", "@IN", "@OUT"}, "in.lmk", "out.qmx"},
        {"outline_to_landmarks", {"outline-to-landmarks", "@IN", "@OUT"}},
        {"curves_to_landmarks", {"curves-to-landmarks", "@IN", "@OUT"}},
        {"delete_specimens", {"delete-specimens", "--keep", "2", "@IN", "@OUT"}, "in.lmk", "out.lmk", WriteCase::Specified},
        {"area", {"area", "@IN", "@OUT"}, "in.lmk", "out.qmx", WriteCase::Specified},
        {"list_images", {"list-images", "@IN", "@OUT"}, "in.lmk", "out.csv"},
        {"split_lmk", {"split-lmk", "--sizes", "1,1", "@IN", "@OUT"}},
        {"remove_image_paths", {"remove-image-paths", "@IN", "@OUT"}},
    };
}

class WriteFaults : public ::testing::TestWithParam<WriteCase> {
protected:
    void SetUp() override
    {
        in_ = dir_ / "in";
        Put(in_ / "in.lmk", kRichLmk);
        Put(in_ / "in.qmx", kQmx);
        std::string plain = kRichLmk;
        for (auto at = plain.find("VARIABLES="); at != std::string::npos; at = plain.find("VARIABLES="))
            plain.erase(at, plain.find('\n', at) + 1 - at);
        Put(in_ / "plain.lmk", plain);
        Put(in_ / "pics/in.lmk", kRichLmk);
        Put(in_ / "pics/a.jpg", "not really an image");
        Put(in_ / "curve.qmx", "1 4 1 0\r\n1\r\n2\r\n3\r\n5\r\n");
        fs::create_directories(dir_ / "out");
        hashes_ = InputBytes();
    }
    void TearDown() override
    {
        // Every file under the input directory is as it was.
        EXPECT_EQ(InputBytes(), hashes_);
        std::error_code ec;
        fs::permissions(dir_ / "ro", fs::perms::owner_all, ec);
    }

    std::map<std::string, std::string> InputBytes() const
    {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(in_))
            if (e.is_regular_file())
                files[e.path().string()] = Bytes(e.path());
        return files;
    }

    marlix::test::CliResult Run(const fs::path& input, const fs::path& output)
    {
        std::vector<std::string> args;
        for (std::string a : GetParam().args) {
            if (a == "@IN")
                a = input.string();
            else if (a == "@OUT")
                a = output.string();
            else if (a.rfind("@DIR/", 0) == 0)
                a = (output.parent_path() / a.substr(5)).string();
            else if (a.rfind("@INDIR/", 0) == 0)
                a = (in_ / a.substr(7)).string();
            args.push_back(a);
        }
        return runCli(args);
    }

    fs::path Input() const { return in_ / GetParam().input; }

    static void ExpectFailure(const marlix::test::CliResult& r)
    {
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_FALSE(r.err.empty());
        EXPECT_THAT(Lower(r.out), Not(HasSubstr("written")));
        EXPECT_THAT(Lower(r.out), Not(HasSubstr("saved")));
    }

    const test::TempDir temp_;
    const fs::path dir_ = temp_.path();
    fs::path in_;
    std::map<std::string, std::string> hashes_;
};

TEST_P(WriteFaults, SucceedsOnAWritableOutput)
{
    const auto r = Run(Input(), dir_ / "out" / GetParam().output);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
}

TEST_P(WriteFaults, OutputOnAFullDevice)
{
#ifdef _WIN32
    GTEST_SKIP() << "needs /dev/full and symbolic links";
#endif
    // A run into an empty directory shows which files the command writes;
    // then each of them is a link to /dev/full.
    const fs::path probe = dir_ / "probe";
    fs::create_directories(probe);
    ASSERT_EQ(Run(Input(), probe / GetParam().output).status, 0);
    for (const auto& e : fs::directory_iterator(probe))
        fs::create_symlink("/dev/full", dir_ / "out" / e.path().filename());
    ExpectFailure(Run(Input(), dir_ / "out" / GetParam().output));
}

TEST_P(WriteFaults, OutputInAMissingDirectory)
{
    const auto r = Run(Input(), dir_ / "missing" / GetParam().output);
    ExpectFailure(r);
    EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

TEST_P(WriteFaults, OutputInAReadOnlyDirectory)
{
#ifdef _WIN32
    GTEST_SKIP() << "needs POSIX permissions";
#else
    // Permissions do not stop root: there, /proc stands for a directory
    // nobody may create files in.
    fs::path ro = "/proc";
    if (::geteuid() != 0) {
        ro = dir_ / "ro";
        fs::create_directories(ro);
        fs::permissions(ro, fs::perms::owner_read | fs::perms::owner_exec);
    }
    const auto r = Run(Input(), ro / GetParam().output);
    ExpectFailure(r);
#endif
}

TEST_P(WriteFaults, InputThatCannotBeOpened)
{
    const fs::path missing = in_ / ("gone" + fs::path(GetParam().input).extension().string());
    const auto r = Run(missing, dir_ / "out" / GetParam().output);
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    if (GetParam().missingInput == WriteCase::Specified)
        EXPECT_THAT(r.err, HasSubstr("File not found,bad name? (" + missing.string() + ")"));
    else
        EXPECT_THAT(r.err, HasSubstr("\"" + missing.string() + "\""));
    EXPECT_TRUE(fs::is_empty(dir_ / "out"));
}

INSTANTIATE_TEST_SUITE_P(Commands, WriteFaults, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace marlix

namespace marlix {
namespace {

#ifndef _WIN32
// Runs the marlix-cli binary with a file size limit of `maxBytes`: writes
// past it fail (EFBIG) as on a full disk. Returns the exit status.
int RunWithFileSizeLimit(const std::vector<std::string>& args, rlim_t maxBytes, const fs::path& errFile)
{
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        std::FILE* err = std::freopen(errFile.c_str(), "w", stderr);
        std::FILE* out = std::freopen("/dev/null", "w", stdout);
        (void)err;
        (void)out;
        const rlimit limit{maxBytes, maxBytes};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::vector<char*> argv{const_cast<char*>(MARLIX_CLI_PATH)};
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(MARLIX_CLI_PATH, argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
#endif

TEST(RemoveImagePathsInPlace, AFailedWriteLeavesTheInputWholeAndNoTemporaryFile)
{
#ifdef _WIN32
    GTEST_SKIP() << "needs fork and resource limits";
#else
    const test::TempDir temp;
    const fs::path dir = temp.path();
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "LM=1\r\n1 2\r\nIMAGE=some/long/path/image" + std::to_string(i) + ".jpg\r\n";
    Put(dir / "in.lmk", text);
    const fs::path in = dir / "in.lmk";
    // The limit lets the rewrite start but not finish.
    EXPECT_EQ(RunWithFileSizeLimit({"remove-image-paths", in.string(), in.string()}, 1000, dir / "err.txt"), 1);
    EXPECT_FALSE(Bytes(dir / "err.txt").empty());
    EXPECT_EQ(Bytes(in), text);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir))
        left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"err.txt", "in.lmk"}));
    // Without the limit the same run replaces the file.
    const auto r = runCli({"remove-image-paths", in.string(), in.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(Bytes(in), HasSubstr("IMAGE=image0.jpg\r\n"));
#endif
}

}  // namespace
}  // namespace marlix
