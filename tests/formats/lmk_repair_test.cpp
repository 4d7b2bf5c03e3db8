// Repair: each dialect fixed and listed with its line, every other line
// and value kept as its text, nothing written on an error, an output that
// is the input refused; every real file made readable with the same numbers,
// IDs and images in the same order, its text kept outside the listed fixes.

#include "formats/landmark_check.h"
#include "formats/lmk_file.h"
#include "formats/lmk_repair.h"
#include "formats/text_reader.h"
#include "formats/text_writer.h"
#include "model/file_paths.h"
#include "model/lmkcomm.h"
#include "model/text_helpers.h"
#include "support/files.h"
#include "support/lmk_support.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace marlix {
namespace {

using namespace test;
namespace fs = std::filesystem;

// What one run gave: the result returned by RepairLmkFile and the notes it passed to the callback,
// joined into one text so that their order, line numbers and wording are compared together.
struct Outcome {
    RepairResult result;
    std::string notes;  // "LINE: fixed|error: TEXT" lines
};

// Runs the repair with '.' as decimal character. Without `missing`, a missing coordinate is an
// error; with it, the given text is written in place of each one.
Outcome repair(const fs::path& in, const fs::path& out, std::optional<std::string> missing = {})
{
    Outcome o;
    RepairOptions options;
    options.missing = std::move(missing);
    // The lambda holds `o` by reference and is called during the repair, so the notes are complete
    // once the result has been assigned.
    o.result = RepairLmkFile(in, out, kPoint, options, [&](const RepairNote& n) {
        o.notes += std::to_string(n.line) + (n.error ? ": error: " : ": fixed: ") + n.text + "\n";
    });
    return o;
}

/// `text` (UTF-8) as UTF-16 code units, without a byte-order mark.
std::string Utf16(std::string_view text, bool little)
{
    std::string out;
    // Appends one 16-bit unit as two bytes, low byte first for little-endian and high byte first
    // for big-endian.
    const auto unit = [&](std::uint32_t u) {
        const char hi = static_cast<char>(u >> 8);
        const char lo = static_cast<char>(u & 0xFF);
        out += little ? lo : hi;
        out += little ? hi : lo;
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The first byte of a UTF-8 character tells its length. The input must be well-formed: a
        // stray continuation byte or a cut character is not detected here.
        const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        // Keeps the payload bits of the first byte; the loop then adds six bits from each further
        // byte. For C3 A9 that is 3, then 3 * 64 + 0x29 = 0xE9.
        std::uint32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
        for (std::size_t k = 1; k < n; ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += n;
        // Characters beyond 16 bits need two units. U+1F98B less 0x10000 is 0xF98B; its upper ten
        // bits 0x3E give D83E and its lower ten bits 0x18B give DD8B.
        if (c >= 0x10000) {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            unit(c);
        }
    }
    return out;
}

// One deviation from the expected format, with the exact file and notes that its repair must give.
struct DialectCase {
    const char* what;
    std::string input;
    std::string output;  // exactly
    // In the order they are reported, which need not be the order of the lines: fixes of line ends
    // are noted once per kind, with the first line concerned and the number of lines.
    std::string notes;
    // The text to write for missing coordinates, or nullopt to run without one.
    std::optional<std::string> missing;
};

TEST(RepairLmkFile, EachDialectIsFixedAndListedWithItsLineAndNothingElseChanges)
{
    // Numbers in forms that a writer would not choose, such as six decimals and an exponent. They
    // have to come out as the same text, so a repair that parsed and rewrote them would fail.
    const std::string t = "0.000558 0\n1 0\n0 1.5e-3\n";
    // A comment line belongs to the specimen whose landmarks it interrupts, otherwise to the next
    // one, or to the last if none follows. Text taken from comments or from behind a count is
    // added after the landmarks, unless the specimen has its own COMMENT= or ID=. An empty field
    // is filled only where a value is lacking: "1<tab><tab>2" already holds two values and stays.
    // The text with NUL bytes is built with its length of 19, as it would otherwise end at the
    // first NUL.
    const std::vector<DialectCase> cases = {
        {"byte-order mark", crlf("\xEF\xBB\xBFLM=3\n" + t), crlf("LM=3\n" + t),
         "1: fixed: UTF-8 byte-order mark removed\n", std::nullopt},
        {"CR alone", "LM=3\r0 0\r1 0\r0 1\r", crlf("LM=3\n0 0\n1 0\n0 1\n"),
         "1: fixed: line end CR alone (on 4 lines) written as CR LF\n", std::nullopt},
        {"CR CR LF", "LM=3\r\r\n0 0\r\r\n1 0\r\r\n0 1\r\r\n", crlf("LM=3\n0 0\n1 0\n0 1\n"),
         "1: fixed: line end CR CR LF (on 4 lines) written as CR LF\n", std::nullopt},
        {"LF", "\nLM=3\n" + t, crlf("\nLM=3\n" + t), "1: fixed: line end LF (on 5 lines) written as CR LF\n",
         std::nullopt},
        {"line ends mixed, the last line without one", "LM=3\r\n0 0\n1 0\r0 1", crlf("LM=3\n0 0\n1 0\n0 1\n"),
         "3: fixed: line end CR alone (on 1 line) written as CR LF\n"
         "2: fixed: line end LF (on 1 line) written as CR LF\n"
         "4: fixed: no line end after the last line: CR LF written\n",
         std::nullopt},
        {"NUL bytes", crlf(std::string("LM=3\n0 0\0\0\n1 0\n0 1\n", 19)), crlf("LM=3\n0 0\n1 0\n0 1\n"),
         "2: fixed: 2 NUL bytes removed\n", std::nullopt},
        {"comments before and between", crlf("# made by hand\n#\nLM=3\n" + t + "# second\nLM=3\n" + t + "COMMENT=own\n"),
         crlf("LM=3\n" + t + "COMMENT=made by hand\nLM=3\n" + t + "COMMENT=own\n"),
         "1: fixed: comment line kept as the COMMENT= of specimen 1\n"
         "2: fixed: comment line kept as the COMMENT= of specimen 1\n"
         "7: fixed: comment line dropped: specimen 2 has a COMMENT= line\n", std::nullopt},
        {"quoted keyword line", crlf("LM=3\n" + t + "\"IMAGE=./a (1).jpg\"\n"), crlf("LM=3\n" + t + "IMAGE=./a (1).jpg\n"),
         "5: fixed: keyword line taken out of its double quotation marks\n", std::nullopt},
        {"name after the count", crlf(" lm=3\tPf-001\n" + t), crlf(" lm=3\n" + t + "ID=Pf-001\n"),
         "1: fixed: the name \"Pf-001\" after the count made the ID of specimen 1\n", std::nullopt},
        {"name after the count and an ID line", crlf("LM=3 first\n" + t + "id=own\n"), crlf("LM=3\n" + t + "id=own\n"),
         "1: fixed: the name \"first\" after the count dropped: specimen 1 has an ID= line\n", std::nullopt},
        {"three values under LM=", crlf("Lm=2  \n1\t2.50\t3\n4 5 6\n"), crlf("LM3=2\n1\t2.50\t3\n4 5 6\n"),
         "1: fixed: three values on every coordinate line of specimen 1: written as LM3=\n", std::nullopt},
        {"NA and nan on one line, said once", crlf("LM=3\n0.10 0\n NA   nan \n0 1\n"),
         crlf("LM=3\n0.10 0\n -999   -999 \n0 1\n"),
         "3: fixed: missing coordinates x and y (NA, nan) of landmark 2 of specimen 1 written as -999\n", "-999"},
        {"every coordinate of a 3-D landmark", crlf("LM3=3\nNA\tNA\tNA\n1 0 0\n0 1 0\n"),
         crlf("LM3=3\n-1\t-1\t-1\n1 0 0\n0 1 0\n"),
         "2: fixed: missing coordinates x, y and z (NA) of landmark 1 of specimen 1 written as -1\n", "-1"},
        {"empty fields after tabs in 2-D", crlf("LM=3\n141.0\t\t\n1\t\t2\n\t7\n"),
         crlf("LM=3\n141.0\t-1\t\n1\t\t2\n-1\t7\n"),
         "2: fixed: missing coordinate (empty) of landmark 1 of specimen 1 written as -1\n"
         "4: fixed: missing coordinate (empty) of landmark 3 of specimen 1 written as -1\n",
         "-1"},
        {"UTF-16, little-endian", "\xFF\xFE" + Utf16("LM=3\r\n0 0\r\n1 0\r\n0 1\r\nID=w\u00e9 \u2192\r\n", true),
         crlf("LM=3\n0 0\n1 0\n0 1\nID=w\u00e9 \u2192\n"), "1: fixed: UTF-16 text (byte-order mark FF FE) written as UTF-8\n",
         std::nullopt},
        {"UTF-16, big-endian, a character beyond 16 bits", "\xFE\xFF" + Utf16("LM=3\n0 0\n1 0\n0 1\nID=\U0001F98B\n", false),
         crlf("LM=3\n0 0\n1 0\n0 1\nID=\U0001F98B\n"),
         "1: fixed: UTF-16 text (byte-order mark FE FF) written as UTF-8\n"
         "1: fixed: line end LF (on 5 lines) written as CR LF\n",
         std::nullopt},
        {"the comment keyword of another program", crlf("LM=3\n" + t + "  Comments=from elsewhere\nLM=3\n" + t),
         crlf("LM=3\n" + t + "  COMMENT=from elsewhere\nLM=3\n" + t), "5: fixed: COMMENTS= written as COMMENT=\n",
         std::nullopt},
        {"a comment among the landmarks is its specimen's",
         crlf("LM=3\n0 0\n# measured twice\n1 0\n0 1\n# next one\nLM=3\n" + t),
         crlf("LM=3\n0 0\n1 0\n0 1\nCOMMENT=measured twice\nLM=3\n" + t + "COMMENT=next one\n"),
         "3: fixed: comment line kept as the COMMENT= of specimen 1\n"
         "6: fixed: comment line kept as the COMMENT= of specimen 2\n",
         std::nullopt},
        {"empty fields between tabs", crlf("LM3=3\n0\t0\t0\n\t1\t2\t\n0\t\t1\n"), crlf("LM3=3\n0\t0\t0\n-1\t1\t2\t\n0\t-1\t1\n"),
         "3: fixed: missing coordinate (empty) of landmark 2 of specimen 1 written as -1\n"
         "4: fixed: missing coordinate (empty) of landmark 3 of specimen 1 written as -1\n",
         "-1"},
    };
    for (const DialectCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so an output left by an earlier one cannot pass for this
        // one's.
        TempDir dir;
        WriteBytes(dir / "in.lmk", c.input);
        const Outcome o = repair(dir / "in.lmk", dir / "out.lmk", c.missing);
        EXPECT_EQ(o.notes, c.notes);
        EXPECT_EQ(o.result.errors, 0);
        // Each note ends with a line break and these cases have no errors, so the number of line
        // breaks is the number of fixes.
        EXPECT_EQ(o.result.fixes, std::count(c.notes.begin(), c.notes.end(), '\n'));
        EXPECT_EQ(ReadBytes(dir / "out.lmk"), c.output);
        // The repair writes to the output alone; the input must keep its bytes even when every
        // line of it needed a fix.
        EXPECT_EQ(ReadBytes(dir / "in.lmk"), c.input);
    }
}

// Guards against a repair that normalises what the reader already accepts. The text ends its lines
// with CR LF, since LF alone would count as a fix.
TEST(RepairLmkFile, AFileThatNeedsNoFixIsCopiedByteForByte)
{
    // Readable as it stands, though unlike what the writer makes: keyword
    // spellings, blanks, tabs, blank lines, digits of every length, a scale
    // with the list separator, curves, outlines and radii lines beginning
    // with a blank.
    const std::string text = crlf("\n"
                                  "  lm=3\n"
                                  "0.000558\t-12\n"
                                  " 1.5e-3   3.14159265358979 \n"
                                  "1234567.891 0\n"
                                  "\n"
                                  "curves=1\n"
                                  "points=2\n"
                                  "1 2\n"
                                  "3.25 4\n"
                                  "OUTLINES=2\n"
                                  "CHAIN=5\n"
                                  "10 20\n"
                                  "01234\n"
                                  "RADII=-3\n"
                                  "10 20 15.5 16.5\n"
                                  " 1.0 2.00\n"
                                  " 3\n"
                                  "Image=a b.jpg\n"
                                  "ID=7\n"
                                  "Scale=0,0254\n"
                                  "VARIABLES=x=1.50\n"
                                  "LM3=1\n"
                                  "1 2 3.000\n");
    TempDir dir;
    WriteBytes(dir / "in.lmk", text);
    const Outcome o = repair(dir / "in.lmk", dir / "out.lmk");
    // No note at all, so neither the unusual keyword case nor the blanks count as a deviation.
    EXPECT_EQ(o.notes, "");
    EXPECT_EQ(o.result.specimens, 2);
    EXPECT_EQ(ReadBytes(dir / "out.lmk"), text);

    // Reading the copy shows that the text is valid to begin with, so the absence of notes does
    // not come from an overlooked problem.
    auto list = LoadLmkFile(dir / "out.lmk", kPoint);
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->Items(0).getXY3(1, 1), 0.000558);
    EXPECT_EQ(list->Items(0).scale(), 0.0254);
}

// Counts the places where `what` begins in the text. The search goes on one character after each
// hit, so overlapping places count too.
long long CountOf(const std::string& text, std::string_view what)
{
    long long n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// An input that must be refused. `missing` has a default, so a case gives it only when the refusal
// has to hold even with a value at hand.
struct FaultCase {
    const char* what;
    std::string input;
    // One line per note; line breaks inside a reader's message are written as " / " to keep it so.
    std::string notes;
    std::optional<std::string> missing = std::nullopt;
};

// A single error is enough to withhold the whole output, so a user never gets a file that is only
// partly repaired.
TEST(RepairLmkFile, WhatCannotBeFixedSafelyIsAnErrorAndNothingIsWritten)
{
    const std::string t = "0 0\n1 0\n0 1\n";
    // In the ambiguous case "1<tab><tab><tab>2", three values are wanted and two are there, but
    // two fields are empty, so the missing one could be y or z. A wrong count is reported at its
    // LM= line with the number of coordinate lines found. A line that ends in an error gives no
    // note of a fix, although its NA could have been replaced.
    const std::vector<FaultCase> cases = {
        {"missing value without a value for it", "LM=3\n0 0\nNA NA\n0 1\n",
         "3: error: missing coordinates x and y (NA) of landmark 2 of specimen 1: a coordinate is never guessed\n"},
        // What ends as an error is not listed as fixed.
        {"a missing value beside a value the reader refuses", "LM=3\n0 0\nNA 1,5\n0 1\n",
         "3: error: , character found but decimal option set to . / Change decimal separation character?\n", "-999"},
        {"missing values on a line of too many values", "LM=3\n0 0\nNA 1 2\n0 1\n",
         "3: error: Error in reading coordinates: NA 1 2\n", "-999"},
        {"an empty field that could be either coordinate", "LM3=3\n0 0 0\n1\t\t\t2\n0 1 0\n",
         "3: error: Error in reading coordinates: 1\t\t\t2\n", "-999"},

        {"count too large", "LM=3\n" + t + "LM=4\n0 0\n1 1\nID=x\n",
         "5: error: LM=4 is followed by 2 coordinate lines: a count is never guessed\n"},
        {"count too small", "LM=2\n" + t, "1: error: LM=2 is followed by 3 coordinate lines: a count is never guessed\n"},
        {"the reader's own refusal", "LM=3\n" + t + "IMAGE=a\nIMAGE=b\n",
         "6: error: Error in file, / IMAGE given more than once / for same specimen\n"},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        WriteBytes(dir / "in.lmk", crlf(c.input));
        const Outcome o = repair(dir / "in.lmk", dir / "out.lmk", c.missing);
        EXPECT_EQ(o.notes, c.notes);
        // The count of fixes in the result has to agree with the notes; in these cases both are
        // zero.
        EXPECT_EQ(o.result.fixes, CountOf(o.notes, ": fixed: "));
        EXPECT_FALSE(fs::exists(dir / "out.lmk"));
        // The folder must hold the input and nothing more, which also catches a temporary file
        // left behind under another name.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 1);
        EXPECT_EQ(ReadBytes(dir / "in.lmk"), crlf(c.input));
    }
}

TEST(RepairLmkFile, UTF16TextThatEndsInHalfAUnitIsAnError)
{
    TempDir dir;
    const std::string input = "\xFF\xFE" + Utf16("LM=3\r\n0 0\r\n1 0\r\n0 1\r\n", true) + "0";
    WriteBytes(dir / "in.lmk", input);
    const Outcome o = repair(dir / "in.lmk", dir / "out.lmk");
    // The conversion to UTF-8 is noted before the damage is found, so a note of a fix may come
    // ahead of an error; the output is still withheld.
    EXPECT_EQ(o.notes, "1: fixed: UTF-16 text (byte-order mark FF FE) written as UTF-8\n"
                       "5: error: not UTF-16 text from here on: an odd number of bytes: the last is half a UTF-16 unit\n");
    EXPECT_FALSE(fs::exists(dir / "out.lmk"));
    EXPECT_EQ(ReadBytes(dir / "in.lmk"), input);
}

// Writing to the input under another spelling or through a link would destroy the original, so the
// comparison must be of files and not of names.
TEST(RepairLmkFile, AnOutputThatIsTheInputIsRefusedBeforeAnythingIsMade)
{
    // This text needs fixes (a name after the count, LF line ends). If the repair started before
    // the refusal, it would send a note and `noted` would show it.
    const std::string text = "lm=3 first\n0 0\n1 0\n0 1\n";
    struct Spelling {
        const char* what;
        std::string output;                              // in the folder "sub" of the test's folder
        std::function<bool(const fs::path&)> make;       // the link; false when the system cannot make it
    };
    const std::vector<Spelling> spellings = {
        {"the same name", "in.lmk", nullptr},
        {"another spelling", "../sub/./in.lmk", nullptr},
        {"a symbolic link", "link.lmk",
         [](const fs::path& sub) {
             std::error_code ec;
             // The target of a symbolic link is resolved from the folder of the link, so the bare
             // name is enough here.
             fs::create_symlink("in.lmk", sub / "link.lmk", ec);
             return !ec;
         }},
        {"a hard link", "hard.lmk",
         [](const fs::path& sub) {
             std::error_code ec;
             // A hard link is a second name for the same file with no link to follow, so resolving
             // paths would not reveal that both names are one file.
             fs::create_hard_link(sub / "in.lmk", sub / "hard.lmk", ec);
             return !ec;
         }},
    };
    for (const Spelling& s : spellings) {
        SCOPED_TRACE(s.what);
        TempDir dir;
        const fs::path sub = dir / "sub";
        fs::create_directory(sub);
        WriteBytes(sub / "in.lmk", text);
        // The first two spellings need no link and have a null `make`. Where a link cannot be
        // made, the case is skipped, and outside Windows that also counts as a failure.
        if (s.make && !s.make(sub)) {
#ifndef _WIN32
            ADD_FAILURE() << "cannot make " << s.what;
#endif
            continue;  // wine makes no symbolic links
        }
        // Taken after the link is made, so the comparison below shows only what the repair itself
        // added or removed.
        const std::vector<std::string> before = FileNames(sub);
        const fs::path out = sub / s.output;
        bool noted = false;
        try {
            RepairLmkFile(sub / "in.lmk", out, kPoint, {}, [&](const RepairNote&) { noted = true; });
            ADD_FAILURE() << "not refused";
        } catch (const FileError& e) {
            EXPECT_EQ(std::string(e.what()), "OUTPUT \"" + NameFromPath(out) + "\" is the same file as INPUT \"" +
                                                  NameFromPath(sub / "in.lmk") +
                                                  "\": choose another name for the output.");
        }
        EXPECT_FALSE(noted);
        EXPECT_EQ(FileNames(sub), before);
        EXPECT_EQ(ReadBytes(sub / "in.lmk"), text);
        // symlink_status does not follow links, so this looks at the name itself: the input must
        // still be a regular file and not have become a link.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(sub / "in.lmk")));
    }

    // A name of its own beside the input is written as ever.
    TempDir dir;
    // Shows that the refusals above come from the sameness of the files: the same text is repaired
    // when the output has another name in the same folder.
    WriteBytes(dir / "in.lmk", text);
    EXPECT_EQ(repair(dir / "in.lmk", dir / "in2.lmk").result.errors, 0);
    EXPECT_EQ(ReadBytes(dir / "in.lmk"), text);
}

// ------------------------------------------------------------ real files

/// One specimen as a careful reading of the original sees it.
struct Careful {
    // All landmarks in one row, coordinate after coordinate, so landmark i starts at (i - 1) *
    // dims.
    std::vector<double> values;  // missing coordinates as kMissing
    int dims = 2;
    std::string id;
    std::string image;
};

// Used both as the value that the careful reading stores for a missing coordinate and, turned into
// text, as the value handed to the repair.
constexpr double kMissing = -999;

std::string trimmed(std::string_view s)
{
    return std::string(TrimBlanks(s));
}

/// Reads every specimen of `path` by hand: '#' lines skipped, quoted
/// keyword lines unwrapped, a name after the count taken as the ID, as many
/// values per coordinate line as it holds, NA and nan as missing.
std::vector<Careful> carefulReading(const fs::path& path)
{
    std::vector<Careful> out;
    TextReader reader(path);
    std::vector<std::string> lines;
    while (!reader.eof())
        lines.emplace_back(reader.readLine());
    // The index also moves inside the loop body: a specimen consumes its coordinate lines there,
    // so the outer loop goes on behind them.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string line = trimmed(lines[i]);
        // A byte-order mark can only stand at the start of the file; left in place, it would hide
        // the first LM=.
        if (i == 0 && line.starts_with("\xEF\xBB\xBF"))
            line.erase(0, 3);
        if (line.starts_with("#"))
            continue;
        if (line.size() >= 2 && line.front() == '"' && line.back() == '"')
            line = line.substr(1, line.size() - 2);
        // The upper-case copy serves only to recognise keywords; values are cut from `line`, which
        // keeps its case.
        const std::string upper = ToUpperAscii(line);
        if (upper.starts_with("LM=") || upper.starts_with("LM3=")) {
            Careful s;
            const std::string after = trimmed(line.substr(line.find('=') + 1));
            // Parts the count from a name behind it: "21<tab>Pf-001" gives 21 and the ID "Pf-001".
            // Without a gap, substr takes the whole text as the count.
            const std::size_t gap = after.find_first_of(" \t");
            const int n = std::stoi(after.substr(0, gap));
            if (gap != std::string::npos)
                s.id = trimmed(after.substr(gap));
            s.dims = upper.starts_with("LM3=") ? 3 : 2;
            for (int k = 0; k < n; ++k) {
                // Takes the next n lines as they come, so the count must be right and no comment
                // or blank line may stand among the landmarks.
                const std::string coords = lines[++i];
                std::vector<std::string> fields;
                std::size_t p = 0;
                while (p < coords.size()) {
                    const std::size_t b = coords.find_first_not_of(" \t", p);
                    if (b == std::string::npos)
                        break;
                    const std::size_t e = std::min(coords.find_first_of(" \t", b), coords.size());
                    fields.push_back(coords.substr(b, e - b));
                    p = e;
                }
                // The number of fields overrides the keyword: a specimen under LM= with three
                // values per line has three dimensions, which is what the repair makes of it by
                // writing LM3=.
                s.dims = static_cast<int>(fields.size());
                for (const std::string& f : fields) {
                    const std::string u = ToUpperAscii(f);
                    s.values.push_back(u == "NA" || u == "NAN" ? kMissing : std::stod(f));
                }
            }
            // The size before the push is the zero-based position of this specimen, the same
            // default ID that the reader gives.
            if (s.id.empty())
                s.id = std::to_string(out.size());
            out.push_back(std::move(s));
        } else if (!out.empty() && upper.starts_with("ID=")) {
            // A later ID= line replaces both the default and a name taken from behind the count,
            // as the repair drops such a name when there is an ID= line.
            out.back().id = trimmed(line.substr(3));
        } else if (!out.empty() && upper.starts_with("IMAGE=")) {
            out.back().image = trimmed(line.substr(6));
        }
    }
    return out;
}

/// The lines of `bytes` without their ends: LF, CR LF, CR CR LF or a CR alone.
std::vector<std::string> linesOf(std::string_view bytes)
{
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n') {
            line += c;
            continue;
        }
        // Longest forms are told apart by looking ahead: after a CR, an LF makes one end of two
        // bytes, and CR LF makes one of three. Thus "0 0\r\r\n" is one line, while two CRs without
        // an LF are two ends. Looking past the last byte yields an empty view, so a CR at the very
        // end is fine.
        if (c == '\r' && bytes.substr(i + 1, 1) == "\n")
            ++i;
        else if (c == '\r' && bytes.substr(i + 1, 2) == "\r\n")
            i += 2;
        lines.push_back(std::move(line));
        line.clear();
    }
    // Keeps a last line without an end. Text that does end with a line end adds no empty line
    // here.
    if (!line.empty())
        lines.push_back(std::move(line));
    return lines;
}

/// The values of an LMK text in order: each blank-separated field of a line
/// without '=' (coordinates, points, radii, chain codes) and the value of a
/// SCALE= line; '#' lines left out, NA and nan read as `missing`.
std::vector<std::string> valuesOf(const std::vector<std::string>& lines, const std::string& missing)
{
    std::vector<std::string> values;
    for (std::string line : lines) {
        if (line.starts_with("\xEF\xBB\xBF"))
            line.erase(0, 3);
        // NUL bytes are removed by the repair, so they must not take part in the comparison of
        // values either.
        std::erase(line, '\0');
        std::string t = trimmed(line);
        if (t.starts_with("#"))
            continue;
        if (t.size() >= 2 && t.front() == '"' && t.back() == '"')
            t = t.substr(1, t.size() - 2);
        if (StartsWithNoCase(t, "SCALE=")) {
            values.push_back(trimmed(t.substr(6)));
            continue;
        }
        // Other keyword lines are left out because a repair may change them, for instance LM= into
        // LM3= or a count with a name behind it.
        if (t.find('=') != std::string::npos)
            continue;
        std::size_t p = 0;
        while ((p = t.find_first_not_of(" \t", p)) != std::string::npos) {
            const std::size_t e = std::min(t.find_first_of(" \t", p), t.size());
            const std::string field = t.substr(p, e - p);
            const std::string u = ToUpperAscii(field);
            // The field is kept as text and not as a number, so "2.50" turned into "2.5" would
            // show as a difference.
            values.push_back(u == "NA" || u == "NAN" ? missing : field);
            p = e;
        }
    }
    return values;
}

// The issue's proof: on every real file, the lines no fix names are the
// input's lines, in order, and every value keeps its text.
TEST(RepairLmkFile, EveryRealFileKeepsItsTextOutsideTheListedFixes)
{
    const std::vector<fs::path> files = test::RealLmkFiles();
    if (files.empty())
        GTEST_SKIP() << "no real data in " << MARLIX_REAL_DATA_DIR;
    const std::string missing = "-999";
    for (const fs::path& path : files) {
        SCOPED_TRACE(path.filename().string());
        TempDir out;
        const std::string before = ReadBytes(path);
        std::vector<RepairNote> notes;
        // The lambda refers to `notes`, so the same one serves both runs below.
        const auto take = [&notes](const RepairNote& n) { notes.push_back(n); };
        RepairResult result = RepairLmkFile(path, out / "r.lmk", kPoint, {}, take);
        if (result.errors > 0) {  // only for missing coordinates
            // The notes of the refused run are dropped; otherwise its lines would stay listed and
            // be excused from the comparison.
            notes.clear();
            result = RepairLmkFile(path, out / "r.lmk", kPoint, RepairOptions{missing}, take);
        }
        ASSERT_EQ(result.errors, 0);
        EXPECT_EQ(ReadBytes(path), before);

        // Every line of the output ends with CR LF, and nothing else ends one.
        const std::string after = ReadBytes(out / "r.lmk");
        const std::vector<std::string> output = linesOf(after);
        std::size_t ends = 0;
        for (const std::string& l : output)
            ends += l.size() + 2;
        // The sum counts two bytes per line end. A lone LF or CR would make the file shorter than
        // the sum and CR CR LF longer; the count of LFs below rules out that such differences
        // cancel out.
        ASSERT_EQ(ends, after.size());
        ASSERT_EQ(std::count(after.begin(), after.end(), '\n'), static_cast<std::ptrdiff_t>(output.size()));

        // The lines named by a fix (line ends change no line's text), and the
        // lines a fix may add: an ID= from a name, a COMMENT= from comments.
        std::set<long long> listed;
        std::size_t added = 0;
        for (const RepairNote& n : notes) {
            if (!n.text.starts_with("line end") && !n.text.starts_with("no line end"))
                listed.insert(n.line);
            // Two comment lines merged into one COMMENT= count twice here, so `added` is an upper
            // bound for the new lines.
            if (n.text.find("made the ID") != std::string::npos ||
                n.text.find("kept as the COMMENT=") != std::string::npos)
                ++added;
        }
        const std::vector<std::string> input = linesOf(before);
        std::size_t o = 0;
        std::size_t kept = 0;
        // Walks both files once. Each unlisted input line is looked for behind the previous match,
        // so a line that was changed, lost or moved ahead of its predecessor runs `o` to the end.
        for (std::size_t i = 0; i < input.size(); ++i) {
            if (listed.contains(static_cast<long long>(i + 1)))
                continue;
            while (o < output.size() && output[o] != input[i])
                ++o;
            ASSERT_LT(o, output.size()) << "input line " << i + 1 << " is not in the output: " << input[i];
            ++o;
            ++kept;
        }
        // The loop skipped one input line for each listed number that exists, so equality also
        // proves that no note names a line outside the file.
        EXPECT_EQ(kept, input.size() - listed.size());
        // Output lines without a match must be explained by the notes: at most one rewritten line
        // per listed line, plus the added ones.
        EXPECT_LE(output.size() - kept, listed.size() + added);

        // Covers the listed lines too: even where a fix rewrote a line, its numbers keep their
        // text, with missing ones compared as -999.
        EXPECT_EQ(valuesOf(output, missing), valuesOf(input, missing));
    }
}

TEST(RepairLmkFile, EveryRealFileBecomesReadableWithTheSameNumbersIDsAndImages)
{
    // A missing folder skips the test, but a folder without any .lmk file fails it below, so an
    // empty data set does not pass unnoticed.
    const fs::path dir(MARLIX_REAL_DATA_DIR);
    if (!fs::is_directory(dir))
        GTEST_SKIP() << "no real data in " << MARLIX_REAL_DATA_DIR;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().extension() == ".lmk")
            files.push_back(entry.path());
    // The order of a directory listing is unspecified; sorting makes runs and their failures
    // comparable.
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    for (const fs::path& path : files) {
        SCOPED_TRACE(path.filename().string());
        TempDir out;
        const std::string before = ReadBytes(path);
        Outcome o = repair(path, out / "r.lmk");
        // The second run passes "-999.000000", the form to_string gives, which reads back as the
        // same number as kMissing.
        if (o.result.errors > 0)  // only for missing coordinates
            o = repair(path, out / "r.lmk", std::to_string(kMissing));
        ASSERT_EQ(o.result.errors, 0) << o.notes;
        EXPECT_EQ(ReadBytes(path), before);

        std::unique_ptr<TdataList> list;
        ASSERT_NO_THROW(list = LoadLmkFile(out / "r.lmk", kPoint));
        CheckTotals totals;
        // The callback discards the single problems because only the total matters: the output has
        // to satisfy the checker as well as the reader.
        CheckLandmarkFile(out / "r.lmk", kPoint, [](const CheckProblem&) {}, totals);
        EXPECT_EQ(totals.errors, 0);

        // Taken from the original file, so the repaired one is measured against a reading that
        // does not go through the repair or ReadLmkFile.
        const std::vector<Careful> expected = carefulReading(path);
        ASSERT_EQ(list->Count(), static_cast<int>(expected.size()));
        for (int k = 0; k < list->Count(); ++k) {
            const TSpecimen& s = list->Items(k);
            const Careful& e = expected[static_cast<std::size_t>(k)];
            SCOPED_TRACE("specimen " + std::to_string(k + 1));
            // The reader ends one-word IDs with a blank, which the careful reading does not, so
            // the ID is trimmed first.
            EXPECT_EQ(trimmed(s.ID()), e.id);
            EXPECT_EQ(s.ImageFn(), e.image);
            ASSERT_EQ(s.nDims(), e.dims);
            ASSERT_EQ(s.nLM() * s.nDims(), static_cast<int>(e.values.size()));
            for (int i = 1; i <= s.nLM(); ++i) {
                for (int j = 1; j <= s.nDims(); ++j) {
                    // Turns the one-based landmark and coordinate into an index: y of landmark 2
                    // in two dimensions is (2 - 1) * 2 + 1 = 3.
                    const double want = e.values[static_cast<std::size_t>((i - 1) * s.nDims() + (j - 1))];
                    // The same text read by the reader and by hand.
                    EXPECT_NEAR(s.getXY3(i, j), want, 1e-12 * std::fabs(want)) << i << "," << j;
                }
            }
        }
    }
}

}  // namespace
}  // namespace marlix
