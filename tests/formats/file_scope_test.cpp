// A run's files: none written over one it reads or writes already, and its
// outputs put in place together or not at all.

#include "formats/file_scope.h"
#include "formats/text_reader.h"
#include "formats/text_writer.h"
#include "model/file_paths.h"
#include "model/lmkcnst.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace marlix {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using test::FileNames;
using test::ReadBytes;
using test::WriteBytes;

// The scope is not passed in: the writer meets whichever FileScope is alive at the call, so a test
// picks the behaviour by declaring one around it. Under a scope the closed text waits for
// commit(), and a refused name ends in an ElmkException.
void Write(const fs::path& path, std::string_view text)
{
    TextWriter writer(path);
    writer.write(text);
    writer.close();
}

// Gives a path in the form that the scope's constructor takes and its messages quote, so the
// expected texts go through the same conversion.
std::string Name(const fs::path& path)
{
    return NameFromPath(path);
}

class FileScopeTest : public ::testing::Test {
protected:
    test::TempDir temp;
    fs::path file(const char* name) const { return temp.path() / name; }
};

// The same two writes, one over an existing file and one to a new name, are first dropped and then
// committed. The old bytes in a.txt tell a postponed write from a finished one.
TEST_F(FileScopeTest, OutputsWaitForTheCommitAndAreDroppedWithoutIt)
{
    WriteBytes(file("a.txt"), "old a");
    {
        FileScope scope;
        Write(file("a.txt"), "new a");
        Write(file("b.txt"), "new b");
        EXPECT_EQ(ReadBytes(file("a.txt")), "old a");
        EXPECT_FALSE(fs::exists(file("b.txt")));
        // The run failed: nothing of it stays, temporary files included.
    }
    // The whole listing is compared, so a stray b.txt and a leftover temporary file of whatever
    // name would both show here.
    EXPECT_EQ(FileNames(temp.path()), (std::vector<std::string>{"a.txt"}));
    EXPECT_EQ(ReadBytes(file("a.txt")), "old a");
    {
        FileScope scope;
        Write(file("a.txt"), "new a");
        Write(file("b.txt"), "new b");
        scope.commit();
    }
    EXPECT_EQ(ReadBytes(file("a.txt")), "new a");
    EXPECT_EQ(ReadBytes(file("b.txt")), "new b");
    EXPECT_EQ(FileNames(temp.path()).size(), 2u);
    // Without a scope an output takes its place when closed.
    Write(file("c.txt"), "c");
    EXPECT_EQ(ReadBytes(file("c.txt")), "c");
}

TEST_F(FileScopeTest, RefusesToWriteAFileTheRunReadsOrWritesAlready)
{
    WriteBytes(file("in.lmk"), "input");
    fs::create_directory(file("sub"));
    // Names in.lmk by a different string. The directory sub has to exist, because POSIX resolves
    // ".." through it.
    const fs::path otherSpelling = file("sub") / ".." / "in.lmk";
    const struct {
        const char* what;
        std::function<void()> run;
        std::string message;
    } cases[] = {
        {"written over the input",
         [&] {
             // The scope lives inside the lambda, so unwinding destroys it uncommitted before the
             // checks after the catch look at the directory.
             FileScope scope(Name(file("in.lmk")), Name(file("out.lmk")));
             Write(otherSpelling, "x");
         },
         "\"" + Name(otherSpelling) + "\" is the same file as \"" + Name(file("in.lmk")) +
             "\", which this run reads: choose another name for the output."},
        {"written twice",
         [&] {
             FileScope scope;
             // This write succeeds and stays pending. At the next one out.lmk is not on disk yet,
             // so the clash has to be found without a file in that place.
             Write(file("out.lmk"), "x");
             Write(file("sub") / ".." / "out.lmk", "y");
         },
         "\"" + Name(file("sub") / ".." / "out.lmk") + "\" is the same file as \"" + Name(file("out.lmk")) +
             "\", which this run writes too: choose another name for one of them."},
        {"read after it was written",
         [&] {
             FileScope scope;
             Write(file("side.qmx"), "x");
             TextReader reader(file("side.qmx"));
         },
         "\"" + Name(file("side.qmx")) + "\" is the same file as \"" + Name(file("side.qmx")) +
             "\", which this run reads: choose another name for the output."},
        {"written after it was read",
         [&] {
             FileScope scope;
             // The scope was given no names here: opening the reader is what marks in.lmk as read.
             TextReader reader(file("in.lmk"));
             Write(file("in.lmk"), "x");
         },
         "\"" + Name(file("in.lmk")) + "\" is the same file as \"" + Name(file("in.lmk")) +
             "\", which this run reads: choose another name for the output."},
#ifndef _WIN32
        {"written through a link to the input",
         [&] {
             // The names differ even after ".." is resolved; only following the link shows that
             // both lead to one file.
             fs::create_symlink(file("in.lmk"), file("link.lmk"));
             FileScope scope(Name(file("in.lmk")), Name(file("out.lmk")));
             Write(file("link.lmk"), "x");
         },
         "\"" + Name(file("link.lmk")) + "\" is the same file as \"" + Name(file("in.lmk")) +
             "\", which this run reads: choose another name for the output."},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.run();
            ADD_FAILURE() << "not refused";
        } catch (const ElmkException& e) {
            // The message is compared whole: the name just asked for comes first, then the one
            // already in use, each in the spelling its caller gave.
            EXPECT_EQ(e.what(), c.message);
        }
        // Checked after each case because all of them share one directory, and a changed in.lmk or
        // a stray out.lmk would spoil the next.
        EXPECT_EQ(ReadBytes(file("in.lmk")), "input");
        EXPECT_FALSE(fs::exists(file("out.lmk")));
        EXPECT_FALSE(fs::exists(file("side.qmx")));
        for (const std::string& name : FileNames(temp.path()))
            EXPECT_THAT(name, ::testing::Not(HasSubstr("marlix-tmp")));
    }
}

TEST_F(FileScopeTest, AnInPlaceRunRewritesItsInputButNothingElseTwice)
{
    WriteBytes(file("in.lmk"), "input");
    fs::create_directory(file("sub"));
    {
        // Input and output are one file in two spellings, which is what makes the run an in-place
        // one and permits a single rewrite.
        FileScope scope(Name(file("in.lmk")), Name(file("sub") / ".." / "in.lmk"));
        {
            // Closed before the commit: Windows renames nothing over an open file.
            TextReader reader(file("in.lmk"));
            Write(file("in.lmk"), "rewritten");
            // Reading after the rewrite is allowed here, unlike for side.qmx above, since the file
            // is the run's input. A second write is still refused.
            TextReader again(file("in.lmk"));
            EXPECT_THROW(Write(file("in.lmk"), "twice"), ElmkException);
        }
        scope.commit();
    }
    EXPECT_EQ(ReadBytes(file("in.lmk")), "rewritten");
    // A run that may not rewrite its input refuses it.
    FileScope scope(Name(file("in.lmk")), Name(file("in.lmk")), false);
    // The scope differs from the in-place one above by its last argument, false, and now even the
    // first write to the input throws.
    EXPECT_THROW(Write(file("in.lmk"), "x"), ElmkException);
}

}  // namespace
}  // namespace marlix
