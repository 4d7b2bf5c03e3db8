// No run writes over a file it reads or writes already, whatever name the
// file is given: the run is refused with both names and nothing is written.
// A run that fails on one of its outputs writes none of them.

#include "support/cli_runner.h"
#include "support/files.h"
#include "support/operation_fixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace marlix {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using marlix::test::runCli;
using test::FileNames;
using test::FileOperationTest;
using test::ReadBytes;

class SameFileRun : public FileOperationTest {
protected:
    // The folder's files and their bytes.
    std::map<std::string, std::string> snapshot() const
    {
        std::map<std::string, std::string> files;
        for (const std::string& name : FileNames(dir))
            if (fs::is_regular_file(dir / name))
                files[name] = ReadBytes(dir / name);
        return files;
    }
};

TEST_F(SameFileRun, AFileWrittenOverOneTheRunReadsOrWritesIsRefusedBeforeAnythingIsWritten)
{
    copyFixture("splitQmxFile", "five_rows.qmx");
    copyFixture("splitQmxFile", "group_n_3_2.qmx");
    copyFixture("splitLmkFile", "ten.lmk");
    copyFixture("deleteSpecimens", "four.lmk");
    copyFixture("deleteSpecimens", "keep_1_0_1_2.qmx");
    writeFile("curve.qmx", "\" curve points\r\n1 3 1 0\r\n1\r\n2\r\n4\r\n");
    writeFile("six.lmk", "LM=6\r\n0 0\r\n1 1\r\n2 0\r\n3 1\r\n4 0\r\n5 1\r\n");
    fs::create_directory(dir / "sub");

    const struct {
        std::vector<std::string> args;
        std::string written;  // the file refused, and the one it clashes with
        std::string clashesWith;
        bool read;  // whether the second one is read (else written)
        std::string message = {};  // the operation's own refusal, where it has one
    } cases[] = {
        // Side files named like the input.
        {{"split-qmx", "--sizes", "3,2", "--save-group-n", path("five_rows.qmx"), path("five_rows.qmx"),
          path("rows.qmx")},
         path("five_rows.qmx"), path("five_rows.qmx"), true},
        {{"split-lmk", "--sizes", "4,6", "--save-group-n", path("sub/../ten.lmk"), path("ten.lmk"), path("t.lmk")},
         path("ten.lmk"), path("ten.lmk"), true},
        {{"make-pairs", "--pairs", "1:2", "--reflected", path("./four.lmk"), path("four.lmk"), path("pairs.qmx")},
         path("four.lmk"), path("four.lmk"), true, "Input and output files are the same.\n"},
        // A side file that is read, named like the output.
        {{"split-qmx", "--group-n", path("group_n_3_2.qmx"), path("five_rows.qmx"), path("group_n_3_2.qmx")},
         path("group_n_3_2.qmx"), path("group_n_3_2.qmx"), true},
        {{"delete-specimens", "--keep-file", path("keep_1_0_1_2.qmx"), path("four.lmk"), path("keep_1_0_1_2.qmx")},
         path("keep_1_0_1_2.qmx"), path("keep_1_0_1_2.qmx"), true},
        {{"unbend", "--curve-points", path("curve.qmx"), path("six.lmk"), path("curve.qmx")}, path("curve.qmx"),
         path("curve.qmx"), true},
        // Two outputs of one name: a side file like the output, like the
        // first numbered split file, and a group-N file like the group-ID file.
        {{"split-qmx", "--sizes", "3,2", "--save-group-n", path("rows.qmx"), path("five_rows.qmx"), path("rows.qmx")},
         path("rows.qmx"), path("rows.qmx"), false},
        {{"split-lmk", "--sizes", "4,6", "--save-group-n", path("t_01.lmk"), path("ten.lmk"), path("t.lmk")},
         path("t_01.lmk"), path("t_01.lmk"), false},
        {{"make-pairs", "--pairs", "1:2", "--reflected", path("sub/../pairs.qmx"), path("four.lmk"),
          path("pairs.qmx")},
         path("pairs.qmx"), path("pairs.qmx"), false, "Reflected file has same name as output file.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args[1] + " " + c.args[c.args.size() - 3]);
        const auto before = snapshot();
        const auto r = runCli(c.args);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_EQ(snapshot(), before);
        if (!c.message.empty()) {
            EXPECT_EQ(r.err, c.message);
            continue;
        }
        EXPECT_THAT(r.err, HasSubstr("is the same file as"));
        EXPECT_THAT(r.err, HasSubstr(c.read ? "which this run reads" : "which this run writes too"));
        EXPECT_THAT(r.err, HasSubstr(fs::path(c.written).filename().string()));
        EXPECT_THAT(r.err, HasSubstr(fs::path(c.clashesWith).filename().string()));
    }
}

TEST_F(SameFileRun, TheInputThroughAnotherNameIsTheInput)
{
    copyFixture("deleteSpecimens", "four.lmk");
    const auto before = snapshot();
#ifndef _WIN32
    fs::create_symlink(dir / "four.lmk", dir / "link.lmk");
    fs::create_hard_link(dir / "four.lmk", dir / "hard.lmk");
    for (const char* name : {"link.lmk", "hard.lmk"}) {
        SCOPED_TRACE(name);
        // An operation that may not rewrite its input.
        auto r = runCli({"scramble", "--seed", "1", path("four.lmk"), path(name)});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "Input file has same name as output file.\n");
        // A side file through the other name.
        r = runCli({"make-pairs", "--pairs", "1:2", "--reflected", path(name), path("four.lmk"), path("p.qmx")});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "Input and output files are the same.\n");
        EXPECT_EQ(ReadBytes(dir / "four.lmk"), before.at("four.lmk"));
        EXPECT_FALSE(fs::exists(dir / "p.qmx"));
    }
#endif
    // An operation that may rewrite its input still does.
    const auto r = runCli({"remove-image-paths", path("four.lmk"), path("./four.lmk")});
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(SameFileRun, ARunThatFailsOnOneOutputWritesNone)
{
    copyFixture("deleteSpecimens", "four.lmk");
    const auto before = snapshot();
    const auto r = runCli({"make-pairs", "--pairs", "1:2", "--reflected", path("mirrored.lmk"), path("four.lmk"),
                           path("nodir/out.qmx")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(snapshot(), before);
}

}  // namespace
}  // namespace marlix
