/*
 * Holds the text and path helpers to exact results, mostly through tables of inputs, so the tables
 * double as the rules for trimming, splitting, masks and case folding. The string tests need no
 * set-up; the listing tests work in a temporary folder that their fixture fills before each one.
 * Some helpers are checked against each other: the splitter into views must agree with the
 * splitter into strings, and the backslash stripper with the one-separator mode of the general
 * one.
 */
#include "model/file_paths.h"
#include "model/lmkcnst.h"
#include "model/text_helpers.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace marlix {
namespace {

using ::testing::ElementsAre;
using ::testing::ThrowsMessage;
using ::testing::UnorderedElementsAre;

TEST(CleanLine, TrimsTurnsControlsIntoBlanksAndHalvesBlankPairs)
{
    struct Case {
        std::string text;
        std::string expected;
    };
    // The length argument in the zero-byte case is needed: built from the literal alone, the
    // string would end at the \0 and the case would test a plain "a".
    const Case cases[] = {
        {"1.5\t2.5", "1.5 2.5"},
        {"  \t a b \r", "a b"},
        {"a    b", "a  b"},    // four blanks become two
        {"a   b", "a  b"},     // three: one pair, then the single one
        {"a\t\tb", "a b"},     // controls become blanks before pairing
        {std::string("a\0b", 3), "a b"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CleanLine(c.text), c.expected);
    }
}

TEST(SplitFields, FollowsTheFieldRules)
{
    struct Case {
        std::string text;
        char separator;
        std::vector<std::string> expected;
    };
    // Blank text gives no field, but an empty place beside a separator counts: "a,,b" gives three
    // fields and "a," gives two. Inside quotes a blank is kept and a doubled quote stands for one;
    // without a closing quote the field runs to the end of the text. A closing quote also ends the
    // field, so "ab"cd splits in two.
    const Case cases[] = {
        {"", ' ', {}},
        {"   \t ", ' ', {}},
        {"a=1, b=2", ',', {"a=1", "b=2"}},
        {"a,,b", ',', {"a", "", "b"}},
        {"a,", ',', {"a", ""}},
        {"a ,b", ',', {"a", "b"}},  // a separator after blanks adds nothing
        {"\"x y\",z", ',', {"x y", "z"}},
        {"\"say \"\"hi\"\"\" 2", ' ', {"say \"hi\"", "2"}},
        {"\"open quote", ' ', {"open quote"}},
        {" 1.5\t  2.5   3 ", ' ', {"1.5", "2.5", "3"}},
        {"\"ab\"cd", ' ', {"ab", "cd"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The stale entry makes a splitter that appends without clearing fail, also in the cases
        // that expect no fields.
        std::vector<std::string> list{"left over"};
        EXPECT_EQ(SplitFields(c.text, c.separator, list), static_cast<int>(c.expected.size()));
        EXPECT_EQ(list, c.expected);
    }
}

TEST(SplitBlankFields, AgreesWithSplitFieldsOnBlankSeparatedLines)
{
    // The literal with \x01 is written in two pieces because a hex escape swallows all hex digits
    // that follow: "\x012" would be a single character.
    const std::string lines[] = {"", "  ", "1 2", "\t1.5\t2.5\r", " a  b   c ", "\"x y\" 3", "1\x01" "2", "x"};
    for (const auto& line : lines) {
        SCOPED_TRACE(line);
        std::string_view fields[4];
        std::vector<std::string> storage;
        const std::size_t count = SplitBlankFields(line, fields, storage);
        const auto expected = SplitFields(line, ' ');
        // A wrong count must stop the test here, since the loop indexes expected by it. The bound
        // of 4 keeps the loop inside the array of views.
        ASSERT_EQ(count, expected.size());
        for (std::size_t k = 0; k < std::min<std::size_t>(count, 4); ++k)
            EXPECT_EQ(fields[k], expected[k]);
    }
}

TEST(PathHelpers, FixPathStripTrailingBackslashAndReplaceBlanks)
{
    EXPECT_EQ(FixPath("  C:\\data\\\\img.tif "), "C:\\data\\img.tif");
    EXPECT_EQ(FixPath("\\\\server\\share"), "\\server\\share");
    EXPECT_EQ(FixPath("a\\\\\\\\b"), "a\\\\b");  // single pass: four become two
    EXPECT_EQ(FixPath("/data//img.tif"), "/data/img.tif");

    EXPECT_EQ(StripTrailingBackslash("C:\\"), "C:\\");
    EXPECT_EQ(StripTrailingBackslash("\\\\"), "\\\\");
    EXPECT_EQ(StripTrailingBackslash("C:\\data\\"), "C:\\data");
    EXPECT_EQ(StripTrailingBackslash("C:\\data\\\\"), "C:\\data\\");
    EXPECT_EQ(StripTrailingBackslash("/home/user/"), "/home/user");
    EXPECT_EQ(StripTrailingBackslash("/"), "/");

    // Blanks at the ends are trimmed before the replacement; inside, two blanks in a row give two
    // underscores.
    EXPECT_EQ(ReplaceBlanks("a b", "_"), "a_b");
    EXPECT_EQ(ReplaceBlanks("  x  ", "_"), "x");
    EXPECT_EQ(ReplaceBlanks(" left  wing\t", "_"), "left__wing");
}

TEST(SplitAtChar, SplitsAtTheFirstOccurrence)
{
    // Both outputs start with old text, and the failing call follows a successful one, so the
    // empty strings at the end show that a missing separator clears them.
    std::string before = "old";
    std::string after = "old";
    EXPECT_TRUE(SplitAtChar("name=value=2", '=', before, after));
    EXPECT_EQ(before, "name");
    EXPECT_EQ(after, "value=2");
    EXPECT_FALSE(SplitAtChar("novalue", '=', before, after));
    EXPECT_EQ(before, "");
    EXPECT_EQ(after, "");
}

TEST(MatchesMask, WildcardsIgnoreCase)
{
    EXPECT_TRUE(MatchesMask("IMG_01.TIF", "*.tif"));
    EXPECT_TRUE(MatchesMask("a.tiff", "*.tif*"));
    EXPECT_TRUE(MatchesMask("ab.jpg", "a?.jpg"));
    EXPECT_FALSE(MatchesMask("abc.jpg", "a?.jpg"));
    EXPECT_FALSE(MatchesMask("a.tif.bak", "*.tif"));
    EXPECT_TRUE(MatchesMask("x", "*"));
}

class MyGetFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The directory's own name fits *.tif, so a listing that went by names alone would return
        // it.
        std::filesystem::create_directories(dir_ / "sub.tif");
        for (const char* name : {"a.tif", "B.TIFF", "c.jpg", "notes.txt"})
            test::WriteBytes(dir_ / name, "");
    }

    // temp_ must stay declared before dir_: members are initialised in that order, and dir_ is a
    // reference obtained from temp_.
    test::TempDir temp_;
    const std::filesystem::path& dir_ = temp_.path();
};

TEST_F(MyGetFilesTest, ListsMatchingFilesWithFullNamesAndNoDirectories)
{
    const auto files = MyGetFiles(dir_, "*.tif; *.tiff;*.JPG");
    EXPECT_THAT(files, UnorderedElementsAre((dir_ / "a.tif").string(), (dir_ / "B.TIFF").string(),
                                            (dir_ / "c.jpg").string()));
    EXPECT_THAT(MyGetFiles(dir_, "*.bmp"), ElementsAre());
}

TEST_F(MyGetFilesTest, NamesComeInCaseBlindOrderWhateverTheDirectoryOrder)
{
    // Created neither in nor against the expected order. Upper-casing puts
    // '_' after the letters; names equal but for case go by their bytes.
    const auto order = dir_ / "order";
    std::filesystem::create_directories(order);
    for (const char* name : {"c.PNG", "_a.jpg", "b.tif", "a10.jpg", "Z.jpg", "B.tif", "a2.jpg"})
        std::fclose(OpenFile(order / name, "w"));
    std::vector<std::string> names;
    // The three masks give one merged order, not a group per mask. Digits compare as characters,
    // so a10.jpg comes before a2.jpg, and 'B' is a lower byte than 'b'.
    for (const std::string& full : MyGetFiles(order, "*.jpg;*.tif;*.png"))
        names.push_back(std::filesystem::path(full).filename().string());
#ifdef _WIN32
    // Names equal but for case are one file there: B.tif opened b.tif.
    EXPECT_THAT(names, ElementsAre("a10.jpg", "a2.jpg", "b.tif", "c.PNG", "Z.jpg", "_a.jpg"));
#else
    EXPECT_THAT(names, ElementsAre("a10.jpg", "a2.jpg", "B.tif", "b.tif", "c.PNG", "Z.jpg", "_a.jpg"));
#endif
}

TEST_F(MyGetFilesTest, ReportsMissingAndEmptyDirectories)
{
    EXPECT_THAT([&] { MyGetFiles(dir_ / "missing", "*.tif"); },
                ThrowsMessage<FileError>("The specified path was not found"));
    EXPECT_THAT([&] { MyGetFiles("", "*.tif"); }, ThrowsMessage<FileError>("Invalid characters in path"));
}

TEST(CaseHelpers, UpperCasingTouchesOnlyAsciiLetters)
{
    EXPECT_EQ(ToUpperAscii("x.lmk"), "X.LMK");
    // The characters @, [, ` and { sit directly beside A-Z and a-z in ASCII, so a range check that
    // is off by one would change one of them.
    EXPECT_EQ(ToUpperAscii("Az_{`@[}09 "), "AZ_{`@[}09 ");
    EXPECT_EQ(ToUpperAscii("\xe9\xff\x80"), "\xe9\xff\x80");  // bytes above 127 stay as they are
    EXPECT_EQ(ToUpperAscii(""), "");
    EXPECT_EQ(ToUpperAscii('q'), 'Q');
    EXPECT_EQ(ToUpperAscii('{'), '{');
}

TEST(CaseHelpers, CaseBlindPrefixAndEquality)
{
    struct Case {
        std::string_view text, prefix;
        bool starts;
    };
    // [ and { differ by the same single bit as the two cases of a letter, and so do \xe9 and \xc9;
    // folding by that bit alone would match them. A text shorter than the prefix does not match.
    const Case cases[] = {
        {"lm3=12", "LM3=", true}, {"Lm=3", "LM=", true},   {"LM=", "LM=", true},   {"LM", "LM=", false},
        {"dim=3", "DIM=", true},  {"DIMS=3", "DIM=", false}, {"", "", true},       {"x", "", true},
        {"LM=", "lm=", true},     {"[M=", "{M=", false},    {"\xe9", "\xc9", false}, {" LM=", "LM=", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StartsWithNoCase(c.text, c.prefix), c.starts) << c.text << " / " << c.prefix;

    EXPECT_TRUE(EqualNoCase("/Data/Img", "/dATA/iMG"));
    EXPECT_TRUE(EqualNoCase("", ""));
    EXPECT_FALSE(EqualNoCase("abc", "abcd"));
    EXPECT_FALSE(EqualNoCase("a_b", "a b"));
    EXPECT_FALSE(EqualNoCase("@", "`"));  // differ by the case bit but are not letters
}

TEST(PathHelpers, TrailingSeparatorsByRule)
{
    using enum TrailingSeparators;
    // The values of one fit this rule: the last separator goes if the path is longer than two
    // characters and no colon stands before it. So "ab/" becomes "ab", while "a/" and "ab:/" stay.
    // The values of all drop the whole run of separators without regard to roots, which turns "/"
    // into empty text.
    struct Case {
        std::string_view path;
        std::string_view one, all;
    };
    const Case cases[] = {
        {"C:\\data\\", "C:\\data", "C:\\data"},
        {"C:\\data\\\\", "C:\\data\\", "C:\\data"},
        {"/home/user//", "/home/user/", "/home/user"},
        {"/home/user", "/home/user", "/home/user"},
        {"C:\\", "C:\\", "C:"},
        {"d:/", "d:/", "d:"},
        {"ab:/", "ab:/", "ab:"},
        {"\\\\", "\\\\", ""},
        {"/", "/", ""},
        {"a/", "a/", "a"},
        {"ab/", "ab", "ab"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StripTrailingSeparators(c.path, OneKeepingRoots), c.one) << c.path;
        EXPECT_EQ(StripTrailingBackslash(c.path), c.one) << c.path;
        EXPECT_EQ(StripTrailingSeparators(c.path, All), c.all) << c.path;
    }
}

}  // namespace
}  // namespace marlix
