/*
 * Checks that TextReader yields the same lines, characters, numbers and line counts whatever its
 * buffer size, and that TextWriter produces the expected bytes or reports a FileError. Most reader
 * tests feed a string through fromString with tiny buffers, so that refills fall inside line ends.
 * The file tests first write a file under tempPath and then read it back by path. The writer is
 * checked in memory, through a file, and against targets that cannot be written.
 */
#include "formats/text_reader.h"
#include "formats/text_writer.h"
#include "model/file_paths.h"
#include "model/lmkcnst.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <string>
#include <vector>

namespace marlix {
namespace {

using ::testing::HasSubstr;
using ::testing::ThrowsMessage;

// A name in a folder of its own, removed at the end of the run.
std::filesystem::path tempPath(const std::string& name)
{
    // Being static, the folder is made on the first call and shared by the tests that follow, so
    // each test needs file names of its own.
    static const test::TempDir dir;
    return dir.path() / name;
}

std::vector<std::string> readAllLines(TextReader& reader)
{
    std::vector<std::string> lines;
    // eof is asked before each read, so a closing line end adds no empty line: "a\n" gives just
    // "a". Each line is copied into a string of its own before the next read.
    while (!reader.eof())
        lines.emplace_back(reader.readLine());
    return lines;
}

// Every buffer size from tiny to large must give the same lines.
TEST(TextReader, LineEndsAreLfWithCarriageReturnsBelongingToThem)
{
    // The third line is empty because CR CR LF directly follows the CR LF of "1 2". The lone CR at
    // the very end closes "last" and starts no sixth line.
    const std::string text = "LM=2\r\r\n1 2\r\n\r\r\n3 4\nlast\r";
    const std::vector<std::string> expected = {"LM=2", "1 2", "", "3 4", "last"};
    for (std::size_t size : {1, 2, 3, 5, 7, 64, 1 << 20}) {
        SCOPED_TRACE(size);
        auto reader = TextReader::fromString(text, size);
        EXPECT_EQ(readAllLines(reader), expected);
        EXPECT_TRUE(reader.eof());
        // Reading at the end of the text gives an empty line, not an error, so callers must ask
        // eof to tell the two apart.
        EXPECT_EQ(reader.readLine(), "");
    }
}

// Each case as written and with every line end as one LF. Every buffer size
// from 1 to 9 puts a refill boundary at every place of these texts, also
// between a CR and the LF after it.
TEST(TextReader, LineEndsAreLfCrLfCrCrLfOrCrAlone)
{
    struct Case {
        const char* name;
        std::string text;
        std::string lf;
    };
    // Two CRs join into one line end only if an LF follows them. So "a\r\rb" has two line ends,
    // and "a\r\r\r\nb" also has two: a lone CR, then CR CR LF.
    const Case cases[] = {
        {"LF", "a\nb\n", "a\nb\n"},
        {"CR LF", "a\r\nb\r\n", "a\nb\n"},
        {"CR alone", "LM=1\r1 2\rID=x\r", "LM=1\n1 2\nID=x\n"},
        {"CR CR LF", "a\r\r\nb\r\r\n", "a\nb\n"},
        {"mixed", "LM=2\r1 2\n3 4\r\nID=x\r\r\nend", "LM=2\n1 2\n3 4\nID=x\nend"},
        {"empty lines", "\ra\r\r\n\r\nb\n\n", "\na\n\nb\n\n"},
        {"CR CR before text", "a\r\rb", "a\n\nb"},
        {"three CRs and LF", "a\r\r\r\nb", "a\n\nb"},
        {"LF CR", "a\n\rb", "a\n\nb"},
        {"CR at end of file", "a\rb\r", "a\nb\n"},
        {"CR CR at end of file", "a\r\r", "a\n\n"},
        {"blanks around CR", " a \r\t b ", " a \n\t b "},
        {"lines across 8-byte words", "1234567\r12345678\r\n123456789012345\r\r\n1234567890123456\rx",
         "1234567\n12345678\n123456789012345\n1234567890123456\nx"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines;
        for (std::size_t from = 0; from < c.lf.size();) {
            // Without a further LF, find gives npos and min cuts it to the size, so an unfinished
            // last line is still taken. The next start is then size + 1, which ends the loop.
            const std::size_t lf = std::min(c.lf.find('\n', from), c.lf.size());
            lines.push_back(c.lf.substr(from, lf - from));
            from = lf + 1;
        }
        // The line number is one more than the line ends passed, not the number of lines. Case
        // "LF" has two lines and ends at 3, while "mixed" has five lines, the last without an end,
        // and ends at 5.
        const long long lineEnds = std::count(c.lf.begin(), c.lf.end(), '\n');
        // What seekEof, seekEoln and readChar take: the non-blank bytes of each line.
        std::string words;
        // Blanks inside a line vanish too, and lines without text add nothing: " a \n\t b "
        // becomes "a|b|".
        for (const std::string& line : lines) {
            std::string word;
            for (char ch : line)
                if (static_cast<unsigned char>(ch) > ' ')
                    word.push_back(ch);
            if (!word.empty())
                words += word + '|';
        }
        for (std::size_t size : {1, 2, 3, 4, 5, 6, 7, 8, 9, 1 << 20}) {
            SCOPED_TRACE(std::string(c.name) + ", buffer " + std::to_string(size));
            auto byLine = TextReader::fromString(c.text, size);
            EXPECT_EQ(readAllLines(byLine), lines);
            EXPECT_EQ(byLine.lineNumber(), lineEnds + 1);

            auto byChar = TextReader::fromString(c.text, size);
            std::string chars;
            // readChar gives -1 at the end of the text and a single '\n' for any kind of line end,
            // so the characters collected must equal the LF form.
            for (int ch = byChar.readChar(); ch != -1; ch = byChar.readChar())
                chars.push_back(static_cast<char>(ch));
            EXPECT_EQ(chars, c.lf);

            auto bySkip = TextReader::fromString(c.text, size);
            std::size_t skipped = 0;
            for (; !bySkip.eof(); ++skipped)
                bySkip.skipLine();
            EXPECT_EQ(skipped, lines.size());
            EXPECT_EQ(bySkip.lineNumber(), lineEnds + 1);

            auto bySeek = TextReader::fromString(c.text, size);
            std::string taken;
            // seekEof moves over blanks and line ends to the next text. In the inner loop seekEoln
            // drops the blanks before each character, so readChar only meets text. It stops on the
            // line end without taking it, which is why eoln still holds and skipLine is needed to
            // go on.
            while (!bySeek.seekEof()) {
                while (!bySeek.seekEoln())
                    taken.push_back(static_cast<char>(bySeek.readChar()));
                taken.push_back('|');
                EXPECT_TRUE(bySeek.eoln());
                bySeek.skipLine();
            }
            EXPECT_EQ(taken, words);
            EXPECT_EQ(bySeek.lineNumber(), lineEnds + 1);
        }
    }
}

TEST(TextReader, SeekEofSkipsBlanksAndLineEndsAndCountsLines)
{
    for (std::size_t size : {1, 4, 1024}) {
        SCOPED_TRACE(size);
        auto reader = TextReader::fromString(" \t\r\n\r\r\n  LM=1\n \n\t", size);
        EXPECT_EQ(reader.lineNumber(), 1);
        EXPECT_FALSE(reader.seekEof());
        EXPECT_EQ(reader.lineNumber(), 3);
        EXPECT_EQ(reader.readLine(), "LM=1");
        EXPECT_TRUE(reader.seekEof());
        EXPECT_TRUE(reader.eof());
    }
    auto empty = TextReader::fromString("");
    EXPECT_TRUE(empty.seekEof());
}

TEST(TextReader, SeekEolnStopsAtLineEndOrText)
{
    auto reader = TextReader::fromString("  \t \r\nx  y\n   ");
    EXPECT_TRUE(reader.seekEoln());
    EXPECT_TRUE(reader.eoln());
    reader.skipLine();
    EXPECT_FALSE(reader.seekEoln());
    EXPECT_EQ(reader.readChar(), 'x');
    // seekEoln passes the two blanks after 'x' and stops at 'y' without taking it.
    EXPECT_FALSE(reader.seekEoln());
    EXPECT_EQ(reader.readChar(), 'y');
    EXPECT_TRUE(reader.seekEoln());
    EXPECT_EQ(reader.readChar(), '\n');
    EXPECT_TRUE(reader.seekEoln());  // blanks, then end of file
    EXPECT_EQ(reader.readChar(), -1);
}

TEST(TextReader, ReadCharReturnsOneLineEndForCrCrLf)
{
    // With a buffer of 2 the first refill falls between the two CRs, so the reader must look past
    // the boundary before it can tell one line end from two.
    auto reader = TextReader::fromString("0\r\r\n1", 2);
    EXPECT_EQ(reader.readChar(), '0');
    EXPECT_TRUE(reader.eoln());
    EXPECT_EQ(reader.readChar(), '\n');
    EXPECT_EQ(reader.lineNumber(), 2);
    EXPECT_EQ(reader.readChar(), '1');
    EXPECT_TRUE(reader.eof());
}

TEST(TextReader, ReadIntegerCrossesLineEndsAndRejectsOtherText)
{
    auto reader = TextReader::fromString("  \r\n 12\r\n\r\n -7 rest\n+3 4x\n");
    std::int32_t v = 0;
    ASSERT_TRUE(reader.readInteger(v));
    EXPECT_EQ(v, 12);
    ASSERT_TRUE(reader.readInteger(v));
    EXPECT_EQ(v, -7);
    // readInteger stops right behind the last digit and leaves the blank for the next read.
    EXPECT_EQ(reader.readLine(), " rest");
    ASSERT_TRUE(reader.readInteger(v));
    EXPECT_EQ(v, 3);
    EXPECT_FALSE(reader.readInteger(v));  // "4x"
    EXPECT_FALSE(reader.readInteger(v));  // end of file
    // A failed call leaves the variable alone, so v still holds the last good value.
    EXPECT_EQ(v, 3);
}

TEST(TextReader, LineLongerThanTheBufferIsReadWhole)
{
    std::string longLine(10'000'000, 'x');
    longLine[5'000'000] = ' ';
    // The line is over 2400 times as long as the buffer, so it has to be put together from many
    // refills and still come back as one piece.
    auto reader = TextReader::fromString("a\n" + longLine + "\r\nb\n", 4096);
    EXPECT_EQ(reader.readLine(), "a");
    const std::string_view got = reader.readLine();
    EXPECT_EQ(got.size(), longLine.size());
    // Compared inside EXPECT_TRUE, so that a failure does not print two texts of ten million
    // characters.
    EXPECT_TRUE(got == longLine);
    EXPECT_EQ(reader.readLine(), "b");
    EXPECT_EQ(reader.lineNumber(), 4);
}

TEST(TextReader, ReadsAFileAndNamesAMissingOne)
{
    const auto path = tempPath("read.txt");
    {
        std::FILE* f = OpenFile(path, "wb");
        std::fputs("one\r\ntwo", f);
        std::fclose(f);
    }
    {
        // Closed before the remove: Windows refuses to remove an open file.
        TextReader reader(path, 2);
        // A buffer of 2 cuts "one\r\ntwo" into "on", "e\r", "\nt" and "wo", with the CR and its LF
        // in different blocks.
        EXPECT_EQ(readAllLines(reader), (std::vector<std::string>{"one", "two"}));
    }
    std::filesystem::remove(path);

    const auto missing = tempPath("missing.lmk");
    EXPECT_THAT([&] { TextReader r(missing); },
                ThrowsMessage<FileError>("Cannot open file \"" + missing.string() + "\": No such file or directory"));
    EXPECT_THAT([&] { TextReader r(std::filesystem::temp_directory_path()); },
                ThrowsMessage<FileError>(HasSubstr("it is a directory")));
}

TEST(TextReader, LargeFileReadAheadGivesTheSameLines)
{
    // Over the size a file is read ahead from, with line ends of every kind
    // (a CR LF cut by the block boundaries too), a line longer than a block,
    // and a reader that stops half way and is moved and dropped.
    std::string text;
    for (int k = 0; text.size() < 9'000'000; ++k) {
        static const char* const ends[] = {"\n", "\r\n", "\r", "\r\r\n"};
        // Each line starts with k * 7919, so the text of line k can be worked out without storing
        // it. k passes 300,000, where the product is over 2.3 billion and too large for a 32-bit
        // int, hence the LL.
        text += std::to_string(k * 7919LL) + " 1.5" + ends[k % 4];
        if (k == 50'000)
            text += std::string(3'000'000, 'y') + "\n";
    }
    const auto path = tempPath("large.txt");
    {
        std::FILE* f = OpenFile(path, "wb");
        ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), f), text.size());
        std::fclose(f);
    }
    for (const std::size_t bufferSize : {std::size_t{4096}, TextReader::kDefaultBufferSize}) {
        TextReader fromFile(path, bufferSize);
        TextReader fromText = TextReader::fromString(text, bufferSize);
        std::size_t lines = 0;
        while (!fromText.eof()) {
            ASSERT_FALSE(fromFile.eof());
            // The file and string readers go in step. ASSERT stops at the first difference, and
            // the count printed with it tells which line differs.
            ASSERT_EQ(fromFile.readLine(), fromText.readLine()) << lines;
            ASSERT_EQ(fromFile.lineNumber(), fromText.lineNumber());
            ++lines;
        }
        EXPECT_TRUE(fromFile.eof());
        // position counts the bytes of the file, the CRs of joined line ends included, so at the
        // end it equals the full size.
        EXPECT_EQ(fromFile.position(), text.size());
        EXPECT_GT(lines, 300'000u);
    }
    // From an offset, positions count from the start of the file: far from
    // the end (read ahead) and near it.
    for (const std::size_t from : {text.find('\n', 4'000'000) + 1, text.find('\n', text.size() - 100) + 1}) {
        TextReader fromOffset = TextReader::openAt(path, from);
        EXPECT_EQ(fromOffset.position(), from);
        EXPECT_EQ(fromOffset.readLine(), text.substr(from, text.find_first_of("\r\n", from) - from));
    }
    {
        TextReader halfWay(path);
        for (int k = 0; k < 1000; ++k)
            halfWay.readLine();
        TextReader moved = std::move(halfWay);
        // 1000 lines were taken, those for k = 0 to 999, so the moved reader must go on with k =
        // 1000, "7919000 1.5".
        EXPECT_EQ(moved.readLine(), std::to_string(1000 * 7919LL) + " 1.5");
    }
    std::filesystem::remove(path);
}

TEST(TextWriter, WritesNumbersAndCrLfLines)
{
    auto writer = TextWriter::toMemory();
    writer.write("LM=");
    writer.writeInt(3);
    writer.endLine();
    // The last argument is the decimal mark, and trailing zeros are kept: 12.5 becomes "12,50000"
    // and -0.25 becomes "-0.25000".
    writer.writeFixed(12.5, 7, 5, ',');
    writer.put(' ');
    writer.writeFixed(-0.25, 7, 5, '.');
    writer.endLine();
    writer.writeLine("ID=0 ");
    // The lowest 32-bit value has no positive counterpart in 32 bits, so a writer that negates
    // before taking digits needs a wider type. close adds no line end after it.
    writer.writeInt(-2147483648LL);
    writer.close();
    EXPECT_EQ(writer.str(), "LM=3\r\n12,50000 -0.25000\r\nID=0 \r\n-2147483648");
}

TEST(TextWriter, WritesLargeOutputThroughASmallBuffer)
{
    const auto path = tempPath("write.txt");
    std::string expected;
    {
        TextWriter writer(path, 64);
        for (int k = 0; k < 5000; ++k) {
            writer.writeInt(k);
            writer.endLine();
            expected += std::to_string(k) + "\r\n";
        }
        // A single piece of 1000 bytes is many times the buffer of 64, unlike the short numbers
        // before it.
        const std::string big(1000, 'z');
        writer.writeLine(big);
        expected += big + "\r\n";
        writer.close();
    }
    std::string got;
    {
        std::FILE* f = OpenFile(path, "rb");
        ASSERT_NE(f, nullptr);
        char chunk[4096];
        std::size_t n = 0;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
            got.append(chunk, n);
        std::fclose(f);
    }
    EXPECT_EQ(got, expected);
    std::filesystem::remove(path);
}

TEST(TextWriter, DiskFullIsAnErrorNeverASilentSuccess)
{
    // /dev/full is a Linux device that can be opened but refuses every write with "No space left
    // on device".
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    {
        // Small output: the failure shows at close.
        TextWriter writer("/dev/full");
        // These few bytes fit in the buffer, so writeLine succeeds and only close meets the error.
        // A caller that leaves out close would not hear of it here.
        writer.writeLine("LM=1");
        EXPECT_THAT([&] { writer.close(); },
                    ThrowsMessage<FileError>("Cannot write file \"/dev/full\": No space left on device"));
    }
    {
        // Large output: the failure shows while writing.
        TextWriter writer("/dev/full", 4096);
        // Each line is 17 bytes with its CR LF, so 10000 lines make 170,000 bytes, about 41
        // buffers of 4096. The error must come out of writeLine, as close is not called here.
        EXPECT_THROW(
            {
                for (int k = 0; k < 10000; ++k)
                    writer.writeLine("1.00000 2.00000");
            },
            FileError);
    }
}

TEST(TextWriter, UnwritableFileIsNamed)
{
    // The folder is not there, and the writer does not create it but fails, naming the whole path.
    const auto path = tempPath("no_such_dir") / "out.lmk";
    EXPECT_THAT([&] { TextWriter w(path); },
                ThrowsMessage<FileError>("Cannot create file \"" + path.string() + "\": No such file or directory"));
}

}  // namespace
}  // namespace marlix
