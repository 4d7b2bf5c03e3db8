/*
 * Checks the behaviour that the marlix-cli commands share: exit status 0 for success, 1 for a
 * reported error and 2 for a usage error, which text goes to stdout or stderr, and the fixed
 * command names. Most tests hand an argument list to runCli and look at the status, out and err it
 * returns. One drives ConsolePlatform directly on a temporary stream, and the last starts the
 * built executable through a shell, so the statuses are also seen as a calling process gets them.
 */
#include "support/cli_runner.h"
#include "command_context.h"
#include "console_platform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using marlix::test::runCli;
using testing::HasSubstr;

TEST(Cli, ListPrintsTheOperationsWithCodesCommandsAndItems)
{
    const auto r = runCli({"list"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_THAT(r.out, HasSubstr(" 0  scramble              Randomly order specimens\n"));
    EXPECT_THAT(r.out, HasSubstr("20  remove-image-paths    Remove path from image names\n"));
    // Codes run from 0 to 20, so 21 line ends leave no room for a heading or a closing line.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 21);
}

TEST(Cli, EveryOperationHasItsFixedCommandName)
{
    // The index is the operation code, so the order matters: names[20] is the command that the
    // list prints beside 20. A new operation needs an entry here and a higher loop bound.
    const char* names[] = {"scramble",   "restore-order", "build-lmk",        "add-variable",
                           "variable-matrix", "append",   "delete-landmarks", "delete-outlines",
                           "convert",    "split-qmx",     "make-links",       "make-sliders",
                           "unbend",     "outline-to-landmarks", "curves-to-landmarks", "make-pairs",
                           "delete-specimens", "area",    "list-images",      "split-lmk",
                           "remove-image-paths"};
    for (int code = 0; code < 21; ++code) {
        EXPECT_EQ(marlix::cli::CommandName(code), names[code]);
        const auto r = runCli({names[code], "--help"});
        EXPECT_EQ(r.status, 0) << names[code];
        EXPECT_THAT(r.out, HasSubstr("Usage: marlix-cli " + std::string(names[code]))) << names[code];
    }
}

TEST(Cli, UsageErrorsExitWithTwo)
{
    struct Case {
        std::vector<std::string> args;
        const char* errPart;
    };
    // No arguments and an unknown command give the same message. In the --decimal text the allowed
    // set holds two values, a point and a comma, themselves separated by a comma.
    const Case cases[] = {
        {{}, "A subcommand is required"},
        {{"no-such-command"}, "A subcommand is required"},
        {{"scramble", "only-input.lmk"}, "OUTPUT is required"},
        {{"--decimal", "x", "list"}, "--decimal: x not in {.,,}"},
        {{"scramble", "--seed", "abc", "a.lmk", "b.lmk"}, "--seed"},
        {{"list", "extra"}, "extra"},
    };
    for (const auto& c : cases) {
        const auto r = runCli(c.args);
        EXPECT_EQ(r.status, 2) << c.errPart;
        EXPECT_THAT(r.err, HasSubstr(c.errPart));
    }
}

TEST(Cli, ReportedErrorGoesToStderrAsTheErrorBoxShowsIt)
{
    // The arguments parse correctly and the operation itself refuses them, hence status 1 and not
    // 2. --quiet drops the listing from stdout but not the error from stderr.
    const auto r = runCli({"--quiet", "scramble", "/tmp/same.lmk", "/tmp/same.lmk"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Input file has same name as output file.\n");
    EXPECT_EQ(r.out, "");

    // The names are compared as a file dialog would give them: absolute and normalised.
    const auto again = runCli({"--quiet", "delete-outlines", "/tmp/x/../same.lmk", "/tmp/./same.lmk"});
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err, "Input and output files are the same.\n");
}

TEST(Cli, ListingShowsStepsOperationAndHeadingsWithoutMarkers)
{
    // Names are listed in the platform's full form (C:\tmp\same.lmk on Windows).
    const std::string name = marlix::cli::DialogName("/tmp/same.lmk");
    const auto console = runCli({"scramble", "/tmp/same.lmk", "/tmp/same.lmk"});
    // The marker @H of the raw form below becomes a line end here, which puts a blank line before
    // each heading. The run is refused after the operation line, so the listing stops there.
    EXPECT_EQ(console.out, "\n..... Load input file .....\nInput file: " + name + "\n"
                           "\n..... Specify output file .....\nOutput file: " + name + "\n"
                           "Operation = Randomly order specimens\n");
    const auto raw = runCli({"--raw-listing", "scramble", "/tmp/same.lmk", "/tmp/same.lmk"});
    EXPECT_EQ(raw.out, "@H..... Load input file .....\nInput file: " + name + "\n"
                       "@H..... Specify output file .....\nOutput file: " + name + "\n"
                       "Operation = Randomly order specimens\n");
}

TEST(ConsolePlatform, WarnsOnStderrAndAnswersFromYes)
{
    for (bool yes : {false, true}) {
        std::FILE* err = std::tmpfile();
        marlix::cli::ConsolePlatform p(err, yes);
        p.showError("Bad value");
        EXPECT_EQ(p.askYesNo("OK to save?"), yes);
        const std::string text = marlix::test::readAll(err);
        EXPECT_THAT(text, HasSubstr("warning: Bad value\n"));
        EXPECT_THAT(text, HasSubstr("question: OK to save?\nanswer: " + std::string(yes ? "Yes" : "No")));
    }
}

TEST(Cli, VersionPrintsTheProgramNameAndVersion)
{
    // The version the About box shows (the settings' ProgVersion).
    const auto r = runCli({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "marlix-cli (Marlix) 1.82\n");
    EXPECT_EQ(r.err, "");
}

TEST(CliBinary, ExitStatusesOfTheExecutable)
{
#ifdef _WIN32
    GTEST_SKIP() << "runs the program through a POSIX shell";
#else
    // std::system returns a wait status, not the exit code, so it has to be unpacked. A program
    // ended by a signal gives -1, which matches no expected value.
    auto status = [](const std::string& args) {
        const std::string cmd = std::string(MARLIX_CLI_PATH) + " " + args + " >/dev/null 2>&1";
        const int raw = std::system(cmd.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    };
    EXPECT_EQ(status("--help"), 0);
    EXPECT_EQ(status("--version"), 0);
    EXPECT_EQ(status("list"), 0);
    EXPECT_EQ(status("scramble /tmp/a.lmk /tmp/a.lmk"), 1);
    EXPECT_EQ(status("scramble"), 2);
    EXPECT_EQ(status("split-lmk --no-such-option a.lmk out"), 2);
#endif
}

}  // namespace
