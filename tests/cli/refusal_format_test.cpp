// A reader's refusal on the command line: FILE:LINE: error: MESSAGE on one
// line, the file named as the command line named it, the message as the
// window shows it with its line breaks as blanks, and once the way to every
// problem in the file; exit status 1. Other errors keep their text.

#include "support/cli_runner.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using marlix::test::ReadBytes;
using marlix::test::runCli;

// Starts with the closing backquote: each expectation opens the quote itself with "run `marlix-cli
// check " and the file's name. The QMX case below writes out a shorter ending, as its hint does
// not offer `marlix-cli repair`.
const std::string kLmkHint =
    "` for every problem in the file, `marlix-cli repair` to fix what can be fixed\n";

// A test writes its input with write(), passes the returned name to runCli and builds the expected
// message from that same name, so the file must come back exactly as it was given.
class RefusalFormat : public testing::Test {
protected:
    std::string write(const std::string& name, const std::string& text) const
    {
        marlix::test::WriteBytes(dir / name, text);
        return (dir / name).string();
    }
    // Declared before dir because members are initialised in order of declaration and dir takes
    // its value from temp.
    marlix::test::TempDir temp;
    fs::path dir = temp.path();
};

TEST_F(RefusalFormat, EveryCommandNamesFileAndLineOnOneLine)
{
    // As the R and Python peers write a missing value.
    const std::string na = write("na.lmk", "LM=3\r\n0 0\r\nNA NA\r\n0 1\r\n");
    const std::string twice = write("twice.lmk", "LM=3\n0 0\n1 0\n0 1\nIMAGE=a\nIMAGE=b\n");
    // The length is given because the text holds zero bytes, at the first of which a plain C
    // string would end: 2 for the mark and 2 for each of L, M, =, 3 and the line feed make 12. The
    // literal is broken before the 3, since \03 would be read as one octal escape.
    const std::string u16 = write("u16.lmk", std::string("\xFF\xFEL\0M\0=\0" "3\0\n\0", 12));
    const std::string qmx = write("bad.qmx", "\" made by hand\n1 2 6 0\n1 2 3 4 5 6\n1 2 x 4 5 6\n");
    const std::string out = (dir / "out.qmx").string();
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const std::vector<Case> cases = {
        {{"info", na},
         na + ":3: error: 'NA' is not a valid floating point value Bad decimal character in coordinates?\n"
              "run `marlix-cli check " + na + kLmkHint},
        // An operation: the error box's full stop, as the window shows it.
        {{"--quiet", "convert", na, out},
         na + ":3: error: 'NA' is not a valid floating point value Bad decimal character in coordinates?.\n"
              "run `marlix-cli check " + na + kLmkHint},
        {{"--quiet", "scramble", twice, (dir / "out.lmk").string()},
         twice + ":6: error: Error in file, IMAGE given more than once for same specimen.\n"
                 "run `marlix-cli check " + twice + kLmkHint},
        {{"info", u16},
         u16 + ":1: error: The file is UTF-16 text (it begins with the byte-order mark FF FE): save it as ANSI or UTF-8 "
               "text.\nrun `marlix-cli check " + u16 + kLmkHint},
        {{"--quiet", "convert", qmx, (dir / "out.lmk").string()},
         qmx + ":4: error: Invalid data value (x) for row 2, column 3.\n"
               "run `marlix-cli check " + qmx + "` for every problem in the file\n"},
        {{"plot", na, (dir / "out.svg").string()},
         na + ":3: error: 'NA' is not a valid floating point value Bad decimal character in coordinates?\n"
              "run `marlix-cli check " + na + kLmkHint},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const auto r = runCli(c.args);
        EXPECT_EQ(r.status, 1);
        // The whole of the error output is compared, so a second hint or a message broken over two
        // lines would fail here.
        EXPECT_EQ(r.err, c.err);
        EXPECT_FALSE(fs::exists(out));
    }
}

TEST_F(RefusalFormat, TheFileIsNamedAsGivenAndQuotedWhenItHasBlanks)
{
    const std::string bad = write("my wings.lmk", "LM=1\n1 2 3\n");
    // The name is typed relative to dir, so the run has to start there. The current directory
    // belongs to the whole process and is put back right after the run, before any expectation, so
    // that later tests do not start in this test's folder.
    const fs::path cwd = fs::current_path();
    fs::current_path(dir);
    const auto r = runCli({"info", "./my wings.lmk"});
    fs::current_path(cwd);
    EXPECT_EQ(r.status, 1);
    // The blank in the name matters only in the hint, which is a command to be typed: there the
    // name is quoted, while in front of the line number it stands bare.
    EXPECT_EQ(r.err, "./my wings.lmk:2: error: Error in reading coordinates: 1 2 3\n"
                     "run `marlix-cli check \"./my wings.lmk\"" + kLmkHint);
}

TEST_F(RefusalFormat, OtherErrorsKeepTheirText)
{
    // One sound specimen, so that the plot below fails because of the page asked for (2, where the
    // last is 1) and not because of the file.
    const std::string good = write("good.lmk", "LM=3\n0 0\n1 0\n0 1\n");
    // With no file there is no line to point at, so the message has neither the FILE:LINE: start
    // nor the hint.
    const auto missing = runCli({"info", (dir / "none.lmk").string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "File not found,bad name? (" + (dir / "none.lmk").string() + ")\n");

    const auto page = runCli({"plot", "--page", "2", good, (dir / "out.svg").string()});
    EXPECT_EQ(page.status, 1);
    EXPECT_EQ(page.err, "Page 2 is past the last page, 1.\n");

    const auto stopped = runCli({"info", write("stop.lmk", "LM=3\n0 0\n1 0\n0 1\nLM=\n")});
    EXPECT_EQ(stopped.status, 1);
    EXPECT_EQ(stopped.err, "File \"" + (dir / "stop.lmk").string() +
                               "\" was not read:\nthe count on line 5 (LM=) is empty or -1\n");
}

TEST_F(RefusalFormat, CheckSaysInOneLineThatAFileIsUtf16AndRepairDecodesIt)
{
    // Plain ASCII, so each character becomes two bytes in UTF-16, low byte first: L is written as
    // 4C 00. The mark FF FE announces that order.
    const std::string text = "LM=3\r\n0 0\r\n1 0\r\n0 1\r\n";
    std::string utf16 = "\xFF\xFE";
    for (const char c : text) {
        utf16 += c;
        utf16 += '\0';
    }
    const std::string in = write("u16.lmk", utf16);
    const auto check = runCli({"check", in});
    EXPECT_EQ(check.status, 1);
    // The finding is expected on standard output with the summary, not on the error output as for
    // the other commands. The file counts as one error and no specimens, since its text is not
    // read any further.
    EXPECT_EQ(check.out, in + ":1: error: The file is UTF-16 text (it begins with the byte-order mark FF FE): save it "
                              "as ANSI or UTF-8 text.\nfiles: 1, specimens: 0, errors: 1, warnings: 0\n");

    const std::string out = (dir / "out.lmk").string();
    const auto repair = runCli({"repair", in, out});
    EXPECT_EQ(repair.status, 0) << repair.out;
    // Decoding is the only fix counted: the text itself is a sound file of one specimen.
    EXPECT_EQ(repair.out, in + ":1: fixed: UTF-16 text (byte-order mark FF FE) written as UTF-8\n"
                               "specimens: 1, fixes: 1, errors: 0\n");
    // Compared byte for byte: the output has no byte-order mark and keeps the CR LF line ends of
    // the text.
    EXPECT_EQ(ReadBytes(out), text);
}

TEST_F(RefusalFormat, RepairSaysThatMissingNeedsANumber)
{
    const std::string in = write("in.lmk", "LM=3\n0 0\nNA NA\n0 1\n");
    const std::string out = (dir / "out.lmk").string();
    const auto r = runCli({"repair", "--missing", "NA", in, out});
    EXPECT_EQ(r.status, 1);
    // Nothing is reported and no output is written, although the input has an NA line of its own:
    // the option's value is refused, not the file.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "--missing needs a number (such as -999), not 'NA'\n");
    EXPECT_FALSE(fs::exists(out));
}

}  // namespace
