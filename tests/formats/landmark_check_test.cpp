// The checker: every problem with its line, the reader's own messages for
// errors, reading resumed at the next specimen after an error.

#include "formats/landmark_check.h"
#include "formats/lmk_file.h"
#include "formats/text_reader.h"
#include "support/files.h"
#include "support/lmk_support.h"
#include "support/temp_dir.h"

#include <fmt/core.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace marlix {
namespace {

using namespace test;
namespace fs = std::filesystem;

// What one run of the checker gave, in three forms: the formatted lines for comparing whole
// reports, the problems as delivered for tests that need a line number or a raw message, and the
// totals.
struct Report {
    std::vector<std::string> lines;
    std::vector<CheckProblem> problems;
    CheckTotals totals;
};

/// Checks `path`, its name shown as "F".
Report check(const fs::path& path, NumberFormat format = kPoint)
{
    Report r;
    // The callback keeps each problem twice. The raw copy in problems still holds the real path,
    // while the formatted lines have it replaced by "F", because some messages quote the file's
    // name and a temporary directory has no fixed name to write into an expected text.
    CheckLandmarkFile(path, format, [&](const CheckProblem& p) {
        r.problems.push_back(p);
        for (std::string& line : FormatCheckProblem("F", p))
            r.lines.push_back(ReplaceAll(std::move(line), path.string(), "F"));
    }, r.totals);
    return r;
}

// Writes the text byte for byte, so line ends in a test are exactly those the checker meets. The
// report holds only strings and numbers of its own, so it stays valid after the temporary
// directory goes out of scope. A test of another format passes a name with that extension, as the
// QMX test does with "m.qmx".
Report checkText(const std::string& text, const std::string& name = "t.lmk")
{
    TempDir dir;
    WriteBytes(dir / name, text);
    return check(dir / name);
}

// Puts a line end after each line, the last included, so an expected report must end in "\n" and a
// file without problems gives "".
std::string joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& l : lines)
        out += l + "\n";
    return out;
}

constexpr const char* kTriangle = "0 0\n1 0\n0 1\n";

// A text and the whole report it must give; an empty report means that the checker has to stay
// silent.
struct WarningCase {
    const char* what;
    std::string text;
    std::string report;
};

TEST(CheckLandmarkFile, EachWarningWithItsLineAndSpecimen)
{
    // A std::string is needed here: "LM=3\n" + kTriangle would add two character pointers and not
    // compile.
    const std::string t = kTriangle;
    const std::vector<WarningCase> cases = {
        {"landmark count", "LM=3\n" + t + "LM=2\n0 0\n1 1\n",
         "F:5: warning: 2 landmarks, while 1 of 2 specimens have 3\n  specimen 2\n"},
        {"landmark count of an odd first specimen", "LM=2\n0 0\n1 1\nLM=3\n" + t + "LM=3\n" + t,
         "F:1: warning: 2 landmarks, while 2 of 3 specimens have 3\n  specimen 1\n"},
        {"dimension", "LM=3\n" + t + "LM3=3\n0 0 0\n1 0 0\n0 1 0\n",
         "F:5: warning: 3 dimensions, while 1 of 2 specimens have 2\n  specimen 2\n"},
        {"repeated ID", "LM=3\n" + t + "ID=a\nLM=3\n" + t + "ID=a\n",
         "F:10: warning: ID \"a\" repeats the ID of specimen 1\n  specimen 2 (a)\n"},
        {"repeated image", "LM=3\n" + t + "IMAGE=x.jpg\nLM=3\n" + t + "IMAGE=x.jpg\n",
         "F:10: warning: image \"x.jpg\" repeats the image of specimen 1\n  specimen 2 (x.jpg)\n"},
        {"ID on some only", "LM=3\n" + t + "ID=a\nLM=3\n" + t + "LM=3\n" + t + "ID=c\nLM=3\n" + t,
         "F:6: warning: no ID here nor in 1 later specimens, while 2 of 4 have one\n  specimen 2\n"},
        {"IMAGE on some only", "LM=3\n" + t + "LM=3\n" + t + "IMAGE=b.jpg\n",
         "F:1: warning: no IMAGE, while 1 of 2 specimens have one\n  specimen 1\n"},
        {"SCALE on some only", "LM=3\n" + t + "SCALE=2\nLM=3\n" + t,
         "F:6: warning: no SCALE, while 1 of 2 specimens have one\n  specimen 2\n"},
        {"same point", "LM=3\n5 5\n1 0\n5 5\n",
         "F:4: warning: landmarks 1 and 3 are on the same point\n  specimen 1\n"},
        {"variable name case", "LM=3\n" + t + "VARIABLES=Area=1\nLM=3\n" + t + "VARIABLES=AREA=2\n",
         "F:10: warning: variable name \"AREA\" is also written \"Area\"\n  specimen 2\n"},
        {"the reader's box, then its stop", "LM=3\n" + t + "stray\n",
         "F:5: warning: Error in input file, \"=\" not found\n  specimen 1\n"
         "F:5: error: File \"F\" was not read: / the count on line 5 (LM=) is empty or -1\n  specimen 1\n"},
    };
    for (const WarningCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Report r = checkText(c.text);
        // The whole report is compared, so a surplus warning fails the case just as a missing one
        // does.
        EXPECT_EQ(joined(r.lines), c.report);
    }
}

TEST(CheckLandmarkFile, EveryErrorOfABrokenFileAndTheSpecimensAfterThem)
{
    // A copy of a small file with one fault in four of its five specimens.
    const Report r = check(DataFile("check", "broken_small.lmk"));
    EXPECT_EQ(joined(r.lines),
              "F:3: error: , character found but decimal option set to . / Change decimal separation character?\n"
              "  specimen 1 (a)\n"
              "F:9: error: Error in reading coordinates: ID=b\n  specimen 2 (b)\n"
              "F:6: note: LM=3 is followed by 2 coordinate lines\n  specimen 2 (b)\n"
              "F:15: error: Error in file, / IMAGE given more than once / for same specimen\n  specimen 3 (x.jpg)\n"
              "F:20: error: Error in file, / unrecognized parameter: FOO\n  specimen 4\n");
    // The note is not counted as a problem, and the four refused specimens still count among the
    // five.
    EXPECT_EQ(FormatCheckTotals(r.totals), "files: 1, specimens: 5, errors: 4, warnings: 0");
}

// Here the number of errors is stated beside the report, since warnings and notes also fill report
// lines but must not raise that total.
struct PlantedFault {
    const char* what;
    std::string text;
    std::string report;
    long long errors;
};

TEST(CheckLandmarkFile, PlantedFaultsAreToldAtTheirSpecimenWithTheirCause)
{
    const std::string a = "LM=3\n1 2\n3 4\n5 6\nID=a\n";  // lines 1-5
    const std::vector<PlantedFault> cases = {
        {"a count too large: the swallowed LM= line begins the next specimen, whose own error is told",
         a + "LM=5\n1 2\n3 4\n5 6\nLM=3\n1 2\n3 4\n5 x\nID=c\nLM=3\n1 2\n3 4\n5 6\nID=d\n",
         "F:10: error: Error in reading coordinates: LM=3\n  specimen 2\n"
         "F:6: note: LM=5 is followed by 3 coordinate lines\n  specimen 2\n"
         "F:13: error: 'x' is not a valid floating point value / Bad decimal character in coordinates?\n"
         "  specimen 3 (c)\n",
         2},
        {"a count too large before a keyword line", a + "LM3=4\n1 2 3\n4 5 6\n7 8 9\nID=b\n",
         "F:10: error: Error in reading coordinates: ID=b\n  specimen 2 (b)\n"
         "F:6: note: LM3=4 is followed by 3 coordinate lines\n  specimen 2 (b)\n",
         1},
        {"a count too small", a + "LM=3\n1 2\n3 4\n5 6\n22.5 23.0\nID=b\n",
         "F:10: warning: Error in input file, \"=\" not found\n  specimen 2 (b)\n"
         "F:10: error: File \"F\" was not read: / the count on line 10 (LM=) is empty or -1\n  specimen 2 (b)\n"
         "F:6: note: LM=3 is followed by 4 coordinate lines\n  specimen 2 (b)\n",
         1},
        {"an empty file", "", "F: error: File \"F\" was not read: / it holds no specimens\n", 1},
        {"blank lines only", "\r\n  \r\n", "F: error: File \"F\" was not read: / it holds no specimens\n", 1},
        {"a stray line after ID= empties the ID", a + "LM=3\n1 2\n3 4\n5 6\nID=b\nstray\n",
         "F:11: warning: Error in input file, \"=\" not found\n  specimen 2 (b)\n"
         "F:11: error: the ID of specimen 2 becomes empty: a line without \"=\" is read as one more ID= line\n"
         "  specimen 2 (b)\n",
         1},
        {"a stray line after ID= named again by a later ID=", a + "LM=3\n1 2\n3 4\n5 6\nID=b\nstray\nID=c\n",
         "F:11: warning: Error in input file, \"=\" not found\n  specimen 2 (b)\n", 0},
        {"a stray line after COMMENT=: the reader's own error", a + "COMMENT=x\nstray\n",
         "F:7: warning: Error in input file, \"=\" not found\n  specimen 1 (a)\n"
         "F:7: error: Error in file, / COMMENT given more than once / for same specimen\n  specimen 1 (a)\n",
         1},
    };
    for (const PlantedFault& c : cases) {
        SCOPED_TRACE(c.what);
        const Report r = checkText(c.text);
        // Order counts too: a note must follow the error it explains, even where its line number
        // is lower.
        EXPECT_EQ(joined(r.lines), c.report);
        EXPECT_EQ(r.totals.errors, c.errors);
    }
}

// Negative coordinates are normal in centred data, so the silent cases matter here as much as the
// reported ones.
TEST(CheckLandmarkFile, NegativeValuesWarnOnlyAsCodesOrFarBelowTheRest)
{
    // Specimens of 4 landmarks; `lm` replaces landmark 2 of the specimens named.
    const auto file = [](int specimens, const std::vector<int>& planted, const std::string& lm, double shift) {
        std::string text;
        for (int k = 1; k <= specimens; ++k) {
            // x differs from specimen to specimen, and the four landmarks built from it never
            // coincide, so no other warning can mix into the report. With a shift of -8 and six
            // specimens, x runs from -7 to -2, which puts negative values throughout the file.
            const double x = shift + k;
            text += fmt::format("LM=4\n{} {}\n", x, x + 10);
            text += std::find(planted.begin(), planted.end(), k) != planted.end() ? lm + "\n"
                                                                                   : fmt::format("{} {}\n", x + 5, x + 1);
            text += fmt::format("{} {}\n{} {}\nID=s{}\n", x + 10, x + 3, x + 2, x + 12, k);
        }
        return text;
    };
    // -999 in both coordinates of two specimens is told at each of them, while -1 -1 in all three
    // gives one warning for the file, with no specimen line. The -400 stands in a single specimen,
    // so it is judged by distance instead: the other values of that file lie between 101 and 120.
    const std::vector<WarningCase> cases = {
        {"centred data", file(6, {}, "", -8), ""},
        {"one value a little below zero", file(6, {3}, "-0.5 3", 0), ""},
        {"a code in two specimens", file(6, {2, 5}, "-999 -999", 100),
         "F:9: warning: landmark 2 at -999 -999: -999 stands in 2 specimens, often a code for a missing landmark\n"
         "  specimen 2 (s2)\n"
         "F:27: warning: landmark 2 at -999 -999: -999 stands in 2 specimens, often a code for a missing landmark\n"
         "  specimen 5 (s5)\n"},
        {"a code in every specimen, once", file(3, {1, 2, 3}, "-1 -1", 50),
         "F:3: warning: landmarks at -1 -1 in all 3 specimens, the first landmark 2: often a code for a missing "
         "landmark\n"},
        {"-1 in one coordinate is no code", file(6, {2, 5}, "-1 40", 0), ""},
        {"far below the others", file(8, {4}, "-400 120", 100),
         "F:21: warning: coordinate -400 of landmark 2 is far below the file's other values: often a marker of a "
         "missing landmark\n  specimen 4 (s4)\n"},
    };
    for (const WarningCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Report r = checkText(c.text);
        EXPECT_EQ(joined(r.lines), c.report);
    }
}

// Checking specimen by specimen must not change what a user is told first: the checker's first
// error has to be the message that reading the whole file gives.
TEST(CheckLandmarkFile, TheFirstErrorIsTheWholeFileReadersAndTheLineItRefuses)
{
    // Each text breaks off or goes wrong in its own way: a count that swallows the next LM= line,
    // an outline shorter than its CHAIN= says, an ID= before the first LM=, and a curve with one
    // of its nine points.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"LM=3\n" + std::string(kTriangle) + "LM=4\n0 0\n1 1\nLM=3\n" + kTriangle, ""},  // count too large
        {"LM=2\n0 0\n1 1\nOUTLINES=1\nCHAIN=5\n1 2\n012\nLM=3\n" + std::string(kTriangle), ""},
        {"\n\nID=x\nLM=3\n" + std::string(kTriangle), ""},
        {"LM=3\n" + std::string(kTriangle) + "CURVES=1\nPOINTS=9\n1 1\n", ""},
    };
    for (const auto& [text, unused] : files) {
        SCOPED_TRACE(text);
        // Stays empty if the reader accepts the text; the assertion after the try block then
        // fails, because a text without an error would compare nothing.
        std::string whole;
        try {
            auto reader = TextReader::fromString(text);
            std::unique_ptr<TdataList> list;
            TSpecimen* first = nullptr;
            std::string why;
            // The reader refuses a file in two ways, by returning false with a reason or by
            // throwing. Both are brought into one string here.
            if (!ReadLmkFile(reader, first, list, kPoint, &why))
                whole = "false: " + why;
        } catch (const std::exception& e) {
            whole = e.what();
        }
        ASSERT_FALSE(whole.empty());
        const Report r = checkText(text);
        // Warnings may come before the first error, so they are passed over.
        const auto firstError = std::find_if(r.problems.begin(), r.problems.end(),
                                             [](const CheckProblem& p) { return p.error; });
        ASSERT_NE(firstError, r.problems.end());
        // The reader's message may span several lines; OneLineMessage gives it the form in which
        // the checker holds it.
        EXPECT_EQ(firstError->message, OneLineMessage(whole));
    }
}

TEST(CheckLandmarkFile, QmxRowsAndAFileThatCannotBeOpened)
{
    const Report bad = checkText("1 2L 6 0\nA B\n1 2 3 4 5 6\n1 2 x 4 5 6\n", "m.qmx");
    EXPECT_EQ(joined(bad.lines), "F:4: error: Invalid data value (x) for row 2, column 3\n");
    // Both rows are valid and only the label repeats. That warning carries no line number, so its
    // report begins with "F:" alone.
    const Report good = checkText("1 2L 6 0\nA A\n1 2 3 4 5 6\n1 2 3 4 5 6\n", "m.qmx");
    EXPECT_EQ(joined(good.lines), "F: warning: row label \"A\" repeats the label of row 1\n  specimen 2 (A)\n");

    TempDir dir;
    const Report missing = check(dir / "none.lmk");
    // A file that cannot be opened must give a report with one error, not an exception out of the
    // checker. The wording is left open here.
    ASSERT_EQ(missing.lines.size(), 1U);
    EXPECT_EQ(missing.totals.errors, 1);
}

/// The first line of `path` that holds `text` (1-based), by the reader's line ends.
long long firstLineWith(const fs::path& path, const std::string& text)
{
    TextReader reader(path);
    while (!reader.eof()) {
        // The number has to be taken before readLine, which moves the reader on to the next line.
        const long long n = reader.lineNumber();
        if (reader.readLine().find(text) != std::string_view::npos)
            return n;
    }
    // Lines count from 1, so 0 can mean that the text was not found. The caller's check against 0
    // then fails the test.
    return 0;
}

TEST(CheckLandmarkFile, RealFilesGiveAReportAndRefusedOnesNameTheReadersLine)
{
    const auto files = test::RealLmkFiles();
    if (files.empty())
        GTEST_SKIP() << "no real data in " << MARLIX_REAL_DATA_DIR;
    for (const fs::path& path : files) {
        SCOPED_TRACE(path.filename().string());
        // The raw messages are compared below, not the lines with "F": both sides were given the
        // same path, so a message that quotes it still matches.
        const Report r = check(path);
        std::string whole;
        try {
            LoadLmkFile(path, kPoint);
        } catch (const std::exception& e) {
            whole = e.what();
        }
        const auto firstError = std::find_if(r.problems.begin(), r.problems.end(),
                                             [](const CheckProblem& p) { return p.error; });
        if (whole.empty()) {
            // A file that loads must have no error in its report, though it may have warnings.
            EXPECT_EQ(firstError, r.problems.end());
            continue;
        }
        ASSERT_NE(firstError, r.problems.end());
        EXPECT_EQ(firstError->message, OneLineMessage(whole));
        const std::string name = path.filename().string();
        // Expected lines are known by file name. A refused file that has no branch below keeps 0
        // and fails, so adding such a file to the real data means adding its line here.
        long long refusedLine = 0;
        if (name == "ktch__data_landmark_trilobite_cephala.lmk")
            refusedLine = firstLineWith(path, "nan");
        else if (name == "traitfest-ml-morph__output.lmk")
            refusedLine = firstLineWith(path, "\"IMAGE=");
        else if (name == "bombus-scaling__Bombus.forewings.lmk" || name == "modan2__Phacops_flat_20230619.lmk")
            refusedLine = 1;
        EXPECT_NE(refusedLine, 0) << "a refused file without its line here";
        EXPECT_EQ(firstError->line, refusedLine);
    }
}

TEST(CheckLandmarkFile, EveryFaultOfABrokenCopyOfARealFile)
{
    const fs::path original = fs::path(MARLIX_REAL_DATA_DIR) / "greenland-cod__Landmarks.lmk";
    if (!fs::exists(original))
        GTEST_SKIP();
    std::vector<std::string> lines;
    {
        // Splitting with the reader's own line ends keeps the indexes in step with the line
        // numbers the checker reports: index i is line i + 1.
        TextReader reader(original);
        while (!reader.eof())
            lines.emplace_back(reader.readLine());
    }
    // The index of the line that begins specimen k (1-based).
    const auto specimenLine = [&lines](int k) {
        // Captures the lines by reference, so a call made after an edit finds the specimen where
        // it stands then. With fewer than k specimens it returns lines.size(), which is no valid
        // index.
        int seen = 0;
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].starts_with("LM=") && ++seen == k)
                return i;
        return lines.size();
    };
    // Four faults, from the last to the first so that the indexes hold.
    const std::size_t noID = specimenLine(30) + 23;  // LM=21, 21 landmarks, IMAGE, ID
    // The offsets rest on the layout of this one file. The assertions stop the test if a fault
    // would land on some other line.
    ASSERT_TRUE(lines[noID].starts_with("ID="));
    // substr(2) keeps everything from the "=" on, so "ID=7" would become "IDX=7", a keyword the
    // reader does not know.
    lines[noID] = "IDX" + lines[noID].substr(2);
    // Takes out the fifth landmark of specimen 20 and leaves its LM=21 as it is, so the count is
    // one too large.
    const std::size_t short20 = specimenLine(20) + 5;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(short20));
    const std::size_t scale10 = specimenLine(10) + 24;
    ASSERT_TRUE(lines[scale10].starts_with("SCALE="));
    // Doubles the SCALE= line; the copy that the reader refuses is the second one, at index
    // scale10 + 1.
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(scale10), lines[scale10]);
    // The fourth landmark of specimen 3 is overwritten in place, so no line moves.
    const std::size_t value3 = specimenLine(3) + 4;
    lines[value3] = "12x.5 3.0";
    std::string text;
    for (const std::string& l : lines)
        text += l + "\r\n";
    TempDir dir;
    WriteBytes(dir / "cod.lmk", text);

    const Report r = check(dir / "cod.lmk");
    std::vector<std::pair<long long, std::string>> errors;
    // Only errors are collected, since the real data may raise warnings that have nothing to do
    // with the planted faults.
    for (const CheckProblem& p : r.problems)
        if (p.error)
            errors.emplace_back(p.line, p.message);
    // Has to be an assertion: the checks below index errors 0 to 3.
    ASSERT_EQ(errors.size(), 4U) << joined(r.lines);
    EXPECT_EQ(errors[0].first, static_cast<long long>(value3) + 1);
    EXPECT_EQ(errors[0].second, "'12x.5' is not a valid floating point value / Bad decimal character in coordinates?");
    // Index scale10 + 1 is line scale10 + 2, counted from 1.
    EXPECT_EQ(errors[1].first, static_cast<long long>(scale10) + 2);
    EXPECT_EQ(errors[1].second, "Error in file, / SCALE given more than once / for same specimen");
    // One landmark line less: the reader takes the IMAGE line for the last landmark.
    EXPECT_EQ(errors[2].first, static_cast<long long>(specimenLine(20)) + 22);
    // Only the start is compared, because the image's name from the file follows it.
    EXPECT_THAT(errors[2].second, testing::StartsWith("Error in reading coordinates: IMAGE="));
    // noID was found before the other edits and still holds: one line was removed and one added
    // ahead of specimen 30, which cancel out.
    EXPECT_EQ(errors[3].first, static_cast<long long>(noID) + 1);
    EXPECT_EQ(errors[3].second, "Error in file, / unrecognized parameter: IDX");
    // The four faulty specimens are counted with the rest, which shows that reading resumed after
    // each error.
    EXPECT_EQ(r.totals.specimens, 45);
}

TEST(CheckLandmarkFile, ResumesAtEverySpecimenOfADialectFile)
{
    const fs::path path = fs::path(MARLIX_REAL_DATA_DIR) / "ktch__data_landmark_trilobite_cephala.lmk";
    if (!fs::exists(path))
        GTEST_SKIP();
    // 34 lines of "nan nan": one error in each of the 15 specimens that hold them.
    const Report r = check(path);
    EXPECT_EQ(r.totals.specimens, 300);
    // The checker leaves a specimen at its first error and goes on with the next, so 34 bad lines
    // give 15 errors and not 34.
    EXPECT_EQ(r.totals.errors, 15);
}

}  // namespace
}  // namespace marlix
