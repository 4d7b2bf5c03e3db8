// File names with letters outside ASCII, as collectors' and places' names
// often have, through the commands: each file is read, written and listed
// under its own name. On Windows the names cross UTF-16 and the ANSI code
// page on their way, which is what these tests watch.

#include "support/cli_runner.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include "model/file_paths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using marlix::NameFromPath;
using marlix::PathFromName;
using marlix::test::runCli;
using testing::HasSubstr;

// Three specimens, two of them with images. One image path has backslashes and a drive, the other
// forward slashes, and both have folders with letters outside ASCII. The lines end in CR LF, as
// the tests compare the bytes.
constexpr const char* Specimens = "LM=2\r\n1 2\r\n3 4\r\nIMAGE=C:\\fotos\\Mérida\\ala 1.jpg\r\nID=a\r\n"
                                  "LM=2\r\n5 6\r\n7 8\r\nIMAGE=fotos/Αθήνα/ala 2.jpg\r\nID=b\r\n"
                                  "LM=2\r\n9 10\r\n11 12\r\nID=c\r\n";

// Names cross between text and path only through PathFromName and NameFromPath. Building a path
// straight from the text would, on Windows, read its bytes in the ANSI code page and could give
// another name.
class UnicodeNames : public testing::TestWithParam<const char*> {
protected:
    // The full UTF-8 name of `file` in the test's directory.
    std::string name(const std::string& file) const { return NameFromPath(dir / PathFromName(file)); }
    // Returns the full name, ready to be passed to a command.
    std::string write(const std::string& file, const std::string& text) const
    {
        marlix::test::WriteBytes(dir / PathFromName(file), text);
        return name(file);
    }
    std::string read(const std::string& file) const { return marlix::test::ReadBytes(dir / PathFromName(file)); }
    // The bare names of all entries in the folder, so that a file written under a garbled name
    // shows up as an extra one. The order in which a directory is listed is not specified, hence
    // the sort.
    std::vector<std::string> files() const
    {
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(dir))
            found.push_back(NameFromPath(e.path().filename()));
        std::sort(found.begin(), found.end());
        return found;
    }

    // Must stay ahead of dir, which is initialised from it.
    marlix::test::TempDir temp;
    fs::path dir = temp.path();
};

TEST_P(UnicodeNames, InfoReadsTheFile)
{
    const std::string input = write(GetParam(), Specimens);
    const auto r = runCli({"info", input});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("specimens: 3\n"));
    EXPECT_THAT(r.out, HasSubstr("with images: 2\n"));
}

TEST_P(UnicodeNames, ConvertWritesTheOutputUnderItsOwnNameAndListsBoth)
{
    const std::string input = write(GetParam(), Specimens);
    // Puts Greek letters and the ã of São into one name, which no single-byte Windows code page
    // can hold together.
    const std::string output = std::string("Μετρήσεις São Tomé ") + GetParam();
    // Cuts the four bytes of ".lmk". They are ASCII, so the cut can't fall inside a letter of
    // several bytes; each test name has to keep that ending.
    const std::string qmx = output.substr(0, output.size() - 4) + ".qmx";
    const auto r = runCli({"convert", input, name(qmx)});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("Input file: " + input + "\n"));
    EXPECT_THAT(r.out, HasSubstr("Output file: " + name(qmx) + "\n"));
    EXPECT_THAT(files(), testing::UnorderedElementsAre(GetParam(), qmx));
    EXPECT_THAT(read(qmx), HasSubstr("a"));
}

TEST_P(UnicodeNames, ScrambleWithASeedAndRemoveImagePathsInPlace)
{
    const std::string input = write(GetParam(), Specimens);
    const std::string output = std::string("orden_") + GetParam();
    // The seed makes the shuffled order repeatable, so the text expected below can be fixed:
    // specimen c, third in the input, carries OrigNum=3.
    auto r = runCli({"--quiet", "scramble", "--seed", "7", input, name(output)});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read(GetParam()), Specimens);
    EXPECT_THAT(read(output), HasSubstr("ID=c \r\nVARIABLES=OrigNum=3\r\n"));

    // Input and output are the same file here, which this command allows, so the folder must still
    // hold only two files afterwards.
    r = runCli({"--quiet", "remove-image-paths", input, input});
    ASSERT_EQ(r.status, 0) << r.err;
    // Everything up to the last separator is gone, of either kind: C:\fotos\Mérida\ala 1.jpg
    // becomes ala 1.jpg.
    EXPECT_THAT(read(GetParam()), HasSubstr("IMAGE=ala 1.jpg\r\n"));
    EXPECT_THAT(read(GetParam()), HasSubstr("IMAGE=ala 2.jpg\r\n"));
    EXPECT_THAT(files(), testing::UnorderedElementsAre(GetParam(), output));
}

TEST_P(UnicodeNames, AMissingInputIsNamedAsGiven)
{
    // The file is never written; the empty folder at the end shows that the failed run made no
    // output either.
    const std::string missing = name(std::string("falta ") + GetParam());
    const auto r = runCli({"--quiet", "scramble", missing, name("out.lmk")});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr(missing));
    EXPECT_TRUE(files().empty());
}

// The tests are named by index, Name0 to Name2, because GoogleTest allows only ASCII letters,
// digits and underscores in such names.
INSTANTIATE_TEST_SUITE_P(Names, UnicodeNames, testing::Values("café.lmk", "Ελληνικά.lmk", "Åland ø ß.lmk"),
                         [](const auto& info) { return "Name" + std::to_string(info.index); });

// Names that differ in letter case only are one file where the file system
// ignores case (Windows), two files elsewhere.
TEST(SameFileRule, NamesDifferingInLetterCase)
{
    const marlix::test::TempDir temp;
    const std::string lower = NameFromPath(temp.path() / "wings.lmk");
    const std::string upper = NameFromPath(temp.path() / "WINGS.LMK");
    marlix::test::WriteBytes(temp.path() / "wings.lmk", Specimens);
    // The input is written under the lower-case name only, so the second name is either that same
    // file or a new one.
    const auto r = runCli({"--quiet", "scramble", "--seed", "1", lower, upper});
#ifdef _WIN32
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Input file has same name as output file.\n");
#else
    EXPECT_EQ(r.status, 0) << r.err;
#endif
    // Holds in both branches: the input keeps its bytes whether the run was refused or wrote to a
    // second file.
    EXPECT_EQ(marlix::test::ReadBytes(temp.path() / "wings.lmk"), Specimens);
}

}  // namespace
