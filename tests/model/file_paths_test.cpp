/*
 * Checks the way between names held as strings and file system paths, with accented, Greek and
 * Japanese letters among them. PathFromName and NameFromPath must undo each other, OpenFile must
 * create and find files by such paths, and SameFile must see through "..", links and, on Windows,
 * letter case. The files are made in a TempDir of each test.
 */
#include "model/file_paths.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace marlix {
namespace {

namespace fs = std::filesystem;

TEST(FilePaths, NamesSurviveTheWayToAPathAndBack)
{
    for (const std::string name : {"wings.lmk", "café.lmk", "Ελληνικά.lmk", "ø/Åland/日本.qmx", "a b;c,d.lmk"}) {
        SCOPED_TRACE(name);
        const fs::path path = PathFromName(name);
        EXPECT_EQ(NameFromPath(path), name);
        // For a name without '/', rfind gives npos, and npos + 1 wraps round to 0, so substr takes
        // the whole name.
        EXPECT_EQ(NameFromPath(path.filename()), name.substr(name.rfind('/') + 1));
    }
}

TEST(FilePaths, OpenFileCreatesAndReadsTheNamedFile)
{
    const test::TempDir dir;
    const fs::path path = dir.path() / PathFromName("Μέτρα café.lmk");
    std::FILE* out = OpenFile(path, "wb");
    ASSERT_NE(out, nullptr);
    EXPECT_GE(std::fputs("LM=1\r\n", out), 0);
    std::fclose(out);
    // The folder holds just this file, so the first entry is the name as the file system stores
    // it, not the path used to open it.
    EXPECT_EQ(NameFromPath(fs::directory_iterator(dir.path())->path().filename()), "Μέτρα café.lmk");
    std::FILE* in = OpenFile(path, "rb");
    ASSERT_NE(in, nullptr);
    std::fclose(in);

    // Cleared first, so that ENOENT can only come from the call below.
    errno = 0;
    EXPECT_EQ(OpenFile(dir.path() / PathFromName("λείπει.lmk"), "rb"), nullptr);
    EXPECT_EQ(errno, ENOENT);
}

TEST(FilePaths, SameFileIsTheSameFileOnDiskOrTheSameFullName)
{
    const test::TempDir dir;
    const fs::path file = dir.path() / PathFromName("wings Σ.lmk");
    const std::string name = NameFromPath(file);
    std::fclose(OpenFile(file, "wb"));
    // The folder must be there, because on POSIX systems a path through "sub/.." is not found if
    // "sub" is missing.
    fs::create_directory(dir.path() / "sub");
    EXPECT_TRUE(SameFile(name, name));
    EXPECT_TRUE(SameFile(name, NameFromPath(dir.path() / "sub" / ".." / PathFromName("wings Σ.lmk"))));
    EXPECT_FALSE(SameFile(name, NameFromPath(dir.path() / PathFromName("wings Σ.qmx"))));
    // Files that do not exist yet: their full names.
    const std::string absent = NameFromPath(dir.path() / "out.lmk");
    EXPECT_TRUE(SameFile(absent, NameFromPath(dir.path() / "sub" / ".." / "out.lmk")));
    EXPECT_FALSE(SameFile(absent, NameFromPath(dir.path() / "sub" / "out.lmk")));
    const std::string otherCase = NameFromPath(dir.path() / PathFromName("WINGS Σ.LMK"));
#ifdef _WIN32
    EXPECT_TRUE(SameFile(name, otherCase));
    EXPECT_TRUE(SameFile(absent, NameFromPath(dir.path() / "OUT.LMK")));
#else
    // Names that differ only in case count as different here, which holds on a case-sensitive file
    // system.
    EXPECT_FALSE(SameFile(name, otherCase));
    EXPECT_FALSE(SameFile(absent, NameFromPath(dir.path() / "OUT.LMK")));
    // Links: a symbolic link, a hard link, and a name through a linked folder.
    fs::create_symlink(file, dir.path() / "link.lmk");
    fs::create_hard_link(file, dir.path() / "hard.lmk");
    fs::create_directory_symlink(dir.path(), dir.path() / "alias");
    EXPECT_TRUE(SameFile(name, NameFromPath(dir.path() / "link.lmk")));
    EXPECT_TRUE(SameFile(name, NameFromPath(dir.path() / "hard.lmk")));
    // The file itself does not exist, so only its folder can be followed: "alias" leads back to
    // the same folder, and the full names agree.
    EXPECT_TRUE(SameFile(absent, NameFromPath(dir.path() / "alias" / "out.lmk")));
#endif
}

}  // namespace
}  // namespace marlix
