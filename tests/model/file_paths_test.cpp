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
    EXPECT_EQ(NameFromPath(fs::directory_iterator(dir.path())->path().filename()), "Μέτρα café.lmk");
    std::FILE* in = OpenFile(path, "rb");
    ASSERT_NE(in, nullptr);
    std::fclose(in);

    errno = 0;
    EXPECT_EQ(OpenFile(dir.path() / PathFromName("λείπει.lmk"), "rb"), nullptr);
    EXPECT_EQ(errno, ENOENT);
}

TEST(FilePaths, SameFileNameComparesAsTheFileSystemDoes)
{
    const test::TempDir dir;
    const std::string name = NameFromPath(dir.path() / PathFromName("wings Σ.lmk"));
    std::fclose(OpenFile(PathFromName(name), "wb"));
    EXPECT_TRUE(SameFileName(name, name));
    EXPECT_FALSE(SameFileName(name, NameFromPath(dir.path() / PathFromName("wings Σ.qmx"))));
    const std::string otherCase = NameFromPath(dir.path() / PathFromName("WINGS Σ.LMK"));
#ifdef _WIN32
    EXPECT_TRUE(SameFileName(name, otherCase));
#else
    EXPECT_FALSE(SameFileName(name, otherCase));
#endif
}

}  // namespace
}  // namespace marlix
