// Side files named by options are listed and opened under the full names a
// file dialog would return, as INPUT and OUTPUT are, whatever was typed.

#include "support/cli_runner.h"
#include "support/operation_fixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace marlix {
namespace {

using ::testing::HasSubstr;
using marlix::test::runCli;
using test::FileOperationTest;

// Runs the test in its own directory, so that names can be typed relative to it.
class SideFileNames : public FileOperationTest {
protected:
    // The base class is set up before dir is entered. The current directory is noted first, as it
    // can't be found again after the change.
    void SetUp() override
    {
        FileOperationTest::SetUp();
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir);
    }
    // The reverse order of SetUp: the process leaves dir before the base class cleans up, since
    // Windows does not delete a directory that is the current one of a running process.
    void TearDown() override
    {
        std::filesystem::current_path(previous_);
        FileOperationTest::TearDown();
    }

private:
    // The current directory is shared by the whole test program, so tests that run later depend on
    // its being restored.
    std::filesystem::path previous_;
};

TEST_F(SideFileNames, AreListedAsFullNames)
{
    // The append case takes a folder as its input, so its two files get one of their own, apart
    // from the inputs of the other cases.
    std::filesystem::create_directory(dir / "in");
    for (const char* name : {"a_four.lmk", "c_two.lmk"})
        std::filesystem::copy_file(test::DataDir("appendFiles") / "lmk" / name, dir / "in" / name);
    copyFixture("splitQmxFile", "five_rows.qmx");
    copyFixture("splitQmxFile", "group_n_3_2.qmx");
    copyFixture("splitLmkFile", "ten.lmk");
    copyFixture("splitLmkFile", "group_n_4_6.qmx");
    copyFixture("deleteSpecimens", "four.lmk");
    copyFixture("deleteSpecimens", "keep_1_0_1_2.qmx");

    // Names are typed both bare and with a leading "./". The expected lines use path(), so
    // "./id.qmx" has to be listed as the full name in dir with the "./" gone. All cases share one
    // folder, and their outputs have different names so that none meets a file left by an earlier
    // case.
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> lines;
    } cases[] = {
        {{"append", "--group-n", "n.qmx", "--group-id", "./id.qmx", "in", "all.lmk"},
         {"Group N file: " + path("n.qmx"), "Group ID file: " + path("id.qmx")}},
        {{"split-qmx", "--group-n", "group_n_3_2.qmx", "--save-group-n", "./saved_qmx.qmx", "five_rows.qmx",
          "rows.qmx"},
         {"Load group N file: " + path("group_n_3_2.qmx"), "Save group N file: " + path("saved_qmx.qmx")}},
        {{"split-lmk", "--group-n", "./group_n_4_6.qmx", "--save-group-n", "saved_lmk.qmx", "ten.lmk", "ten_.lmk"},
         {"Load group N file: " + path("group_n_4_6.qmx"), "Save group N file: " + path("saved_lmk.qmx")}},
        {{"delete-specimens", "--keep-file", "./keep_1_0_1_2.qmx", "four.lmk", "kept.lmk"},
         {"Keep/delete file: " + path("keep_1_0_1_2.qmx")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        const auto r = runCli(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        // The line breaks on both sides make the match a whole line, so nothing may stand before
        // the label or after the name.
        for (const std::string& line : c.lines)
            EXPECT_THAT(r.out, HasSubstr("\n" + line + "\n"));
    }
}

}  // namespace
}  // namespace marlix
