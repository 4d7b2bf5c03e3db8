/*
 * Checks the INI settings file, the window placement text kept in it, the busy cursor stack and
 * the picking of an extension from a file dialog filter. The Settings tests share a fixture that
 * names an INI path in a temporary folder; nothing exists at that path until a test or the code
 * under test writes it. Tests either write raw text and read it through TIniFile, or change values
 * through TIniFile and compare the raw bytes or a second TIniFile on the same path, so that what
 * reached the disk is checked and not just what the object remembers.
 */
#include "shell/settings.h"

#include "model/lmkcnst.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class Settings : public testing::Test {
protected:
    void SetUp() override { file = (dir / "Marlix.ini").string(); }

    void writeFile(const std::string& text) const { marlix::test::WriteBytes(file, text); }
    std::string readFile() const { return marlix::test::ReadBytes(file); }

    // Must stay declared before dir, whose initializer calls temp.path(): members are initialized
    // in the order of their declaration.
    marlix::test::TempDir temp;
    fs::path dir = temp.path();
    std::string file;
};

TEST_F(Settings, ReadsHandWrittenFileWithOddCaseAndBlanks)
{
    // Mixes LF and CR LF line ends, and puts blanks around a section name and around a value. The
    // lookups below spell the names in another case.
    writeFile("; written by hand\n"
              "[files]\n"
              "DIRECTORY = /data/wings/ \n"
              "\n"
              "[ Config ]\r\n"
              "decimalchar=,\r\n"
              "[Prog]\n"
              "BITS=64 bits\n"
              "[WinPos]\n"
              "lmkLstF=0 1 -1 -1 -8 -8 10 20 610 420\n");
    const marlix::TIniFile ini(file);
    EXPECT_EQ(ini.ReadString("Files", "Directory", "?"), "/data/wings/");
    EXPECT_EQ(ini.ReadString("Prog", "bits", "?"), "64 bits");
    EXPECT_EQ(marlix::ReadDecimalChar(&ini, '.'), ',');
    EXPECT_EQ(ini.ReadString("Files", "Missing", "def"), "def");
    // [files] does hold a Directory key, so getting the default here shows that a lookup stays
    // within its section.
    EXPECT_EQ(ini.ReadString("Nowhere", "Directory", "def"), "def");
    EXPECT_TRUE(ini.SectionExists("CONFIG"));
    EXPECT_EQ(marlix::RestoreWindowPlacement(&ini, "LMKLSTF"),
              (marlix::WindowPlacement{0, 1, -1, -1, -8, -8, 10, 20, 610, 420}));
}

TEST_F(Settings, MissingFileGivesDefaultsAndIsCreatedOnFirstWrite)
{
    marlix::TIniFile ini(file);
    EXPECT_EQ(ini.ReadString("Style", "Name", ""), "");
    EXPECT_EQ(ini.ReadInteger("Config", "Count", 7), 7);
    EXPECT_EQ(marlix::ReadDecimalChar(&ini, ','), ',');
    // Stands before the first write: neither constructing the object nor reading defaults may
    // create the file.
    EXPECT_FALSE(fs::exists(file));
    marlix::WriteDecimalChar(&ini, ',');
    EXPECT_EQ(readFile(), "[Config]\r\nDecimalChar=,\r\n");
}

TEST_F(Settings, DecimalCharOtherThanPointOrCommaReadsAsPoint)
{
    struct Case {
        const char* stored;
        char systemDefault;
        char expected;
    };
    // Where a stored value decides, the system default is the other character, so a wrong fallback
    // would show. "x" with default ',' gives '.', not the default; ",5" gives ',' although text
    // follows the comma; just the empty value takes the default.
    const Case cases[] = {
        {"x", ',', '.'}, {",5", '.', ','}, {"", ',', ','}, {".", ',', '.'}, {";", ',', '.'},
    };
    for (const auto& c : cases) {
        writeFile(std::string("[Config]\nDecimalChar=") + c.stored + "\n");
        const marlix::TIniFile ini(file);
        EXPECT_EQ(marlix::ReadDecimalChar(&ini, c.systemDefault), c.expected) << c.stored;
    }
    // Without an INI object, a default that is neither point nor comma still gives a point.
    EXPECT_EQ(marlix::ReadDecimalChar(nullptr, '#'), '.');
}

TEST_F(Settings, WritesEachChangeAtOnceKeepingTheRestOfTheText)
{
    // LF line ends throughout, so the checks below can tell kept lines from added ones, which end
    // in CR LF.
    writeFile("; comment\n[files]\nDIRECTORY=/old\n\n[Other]\nkey=1\n");
    marlix::TIniFile ini(file);
    ini.WriteString("Files", "Directory", "/new/place");
    EXPECT_EQ(readFile(), "; comment\n[files]\nDIRECTORY=/new/place\n\n[Other]\nkey=1\n");
    // FILES must match the existing [files] instead of starting a new section, and the new key
    // goes right after the last key, ahead of the blank line before [Other].
    ini.WriteString("FILES", "Extra", "x");
    EXPECT_EQ(readFile(), "; comment\n[files]\nDIRECTORY=/new/place\nExtra=x\r\n\n[Other]\nkey=1\n");
    ini.WriteString("Style", "Name", "Iceberg Classico");
    EXPECT_EQ(readFile(), "; comment\n[files]\nDIRECTORY=/new/place\nExtra=x\r\n\n[Other]\nkey=1\n"
                          "[Style]\r\nName=Iceberg Classico\r\n");
    ini.DeleteKey("other", "KEY");
    // A fresh object reads the file again, which shows that the deletion reached the disk.
    EXPECT_EQ(marlix::TIniFile(file).ReadString("Other", "key", "gone"), "gone");
    EXPECT_EQ(marlix::TIniFile(file).ReadString("Style", "name", ""), "Iceberg Classico");

    // A value with a line break cannot split the line.
    ini.WriteString("Files", "Directory", "/a\r\nb=c");
    // The CR and LF are dropped and the rest is joined, so "/a", CR LF, "b=c" is stored as "/ab=c"
    // and b does not become a key.
    EXPECT_EQ(marlix::TIniFile(file).ReadString("Files", "Directory", ""), "/ab=c");
    EXPECT_FALSE(marlix::TIniFile(file).ValueExists("Files", "b"));
}

TEST_F(Settings, FailedWriteRaisesAndKeepsMemoryUnchanged)
{
    // The parent folder is missing, so the write has no place to create its file.
    marlix::TIniFile ini((dir / "no_such_dir" / "Marlix.ini").string());
    EXPECT_THROW(ini.WriteString("Config", "DecimalChar", ","), marlix::FileError);
    EXPECT_EQ(ini.ReadString("Config", "DecimalChar", "."), ".");
}

TEST_F(Settings, ProgramSectionAndIntegers)
{
    marlix::TIniFile ini(file);
    marlix::WriteProgramSection(ini);
    ini.WriteInteger("Config", "Count", -12);
    const marlix::TIniFile again(file);
    EXPECT_EQ(again.ReadString("prog", "progname", ""), "Marlix");
    EXPECT_EQ(again.ReadString("Prog", "ProgVersion", ""), "1.82");
    EXPECT_EQ(again.ReadString("Prog", "CopyYear", ""), "2022");
    EXPECT_EQ(again.ReadString("Prog", "bits", ""), "64 bits");
    EXPECT_EQ(again.ReadInteger("Config", "count", 0), -12);
    // Bits holds "64 bits", which is no integer as a whole; the default 5 comes back, not the
    // leading 64.
    EXPECT_EQ(again.ReadInteger("Prog", "Bits", 5), 5);
}

TEST_F(Settings, WindowPlacementIsTenIntegersAndMinimizedMainWindowIsRecordedSo)
{
    marlix::TIniFile ini(file);
    const marlix::WindowPlacement normal{0, 1, -1, -1, -8, -8, 10, 20, 610, 420};
    marlix::SaveWindowPlacement(&ini, "lmkLstF", normal);
    EXPECT_EQ(ini.ReadString("WinPos", "lmkLstF", ""), "0 1 -1 -1 -8 -8 10 20 610 420");
    // The last flag alone does not change the stored state: true, true reads back as minimized,
    // while false, true further down reads back as normal.
    marlix::SaveWindowPlacement(&ini, "MarlixF", normal, true, true);
    EXPECT_EQ(marlix::RestoreWindowPlacement(&ini, "MarlixF")->showCmd, marlix::ShowMinimized);
    marlix::SaveWindowPlacement(&ini, "AppendFilesF", normal, false, true);
    EXPECT_EQ(marlix::RestoreWindowPlacement(&ini, "AppendFilesF")->showCmd, marlix::ShowNormal);
    // A null INI object is allowed: saving returns quietly and restoring gives no placement.
    marlix::SaveWindowPlacement(nullptr, "x", normal);
    EXPECT_EQ(marlix::RestoreWindowPlacement(nullptr, "lmkLstF"), std::nullopt);

    // Empty text, three numbers, eleven numbers and a tenth field that is no number are all
    // refused outright, with no partly filled placement. Extra blanks, as in the check after the
    // loop, do no harm.
    for (const char* bad : {"", "1 2 3", "0 1 -1 -1 -8 -8 10 20 610 420 5", "0 1 -1 -1 -8 -8 10 20 610 x"})
        EXPECT_EQ(marlix::ParseWindowPlacement(bad), std::nullopt) << bad;
    EXPECT_EQ(marlix::ParseWindowPlacement(" 0  1 2 3 4 5 6 7 8 9 "),
              (marlix::WindowPlacement{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(BusyCursorStack, NestedPairsRestoreOuterCursor)
{
    marlix::TBusyCursorStack stack;
    stack.push(marlix::crDefault);
    stack.push(marlix::crHourGlass);
    EXPECT_EQ(stack.pop(), marlix::crHourGlass);
    EXPECT_EQ(stack.pop(), marlix::crDefault);
    EXPECT_EQ(stack.depth(), 0u);
    // The index in the message is that of the top entry, depth minus one, which is -1 for an empty
    // stack.
    EXPECT_THAT([&] { stack.pop(); }, testing::ThrowsMessage<marlix::ListIndexError>("List index out of bounds (-1)"));
    // push takes 40000 without complaint; the range check strikes when pop hands the value out.
    stack.push(40000);
    EXPECT_THAT([&] { stack.pop(); }, testing::ThrowsMessage<marlix::RangeError>("Range check error"));
}

TEST(FilterExtension, TakesPatternOfEntry)
{
    struct Case {
        const char* filter;
        int index;
        const char* expected;
    };
    // A filter is a row of description|pattern pairs and the index counts pairs from 1, so index 2
    // picks the fourth field, "*.QMX", and gives ".QMX". Indexes 0 and 3 lie outside and give "".
    // Of several patterns the first counts, and an empty pattern still takes up an index: in
    // "A||B|*.b", 1 gives "" and 2 gives ".b".
    const Case cases[] = {
        {"LMK files (*.LMK)|*.LMK|QMX files (*.QMX)|*.QMX", 2, ".QMX"},
        {"LMK files (*.LMK)|*.LMK|QMX files (*.QMX)|*.QMX", 1, ".LMK"},
        {"LMK files (*.LMK)|*.LMK|QMX files (*.QMX)|*.QMX", 3, ""},
        {"All|*.tif;*.tiff|GIF|*.gif", 1, ".tif"},
        {"A||B|*.b", 1, ""},
        {"A||B|*.b", 2, ".b"},
        {"A|*.a", 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(marlix::FilterExtension(c.filter, c.index), c.expected) << c.filter << " " << c.index;
}

}  // namespace
