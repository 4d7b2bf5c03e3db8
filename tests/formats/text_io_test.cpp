#include "formats/text_reader.h"
#include "formats/text_writer.h"
#include "model/lmkcnst.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <string>
#include <vector>

namespace marlix {
namespace {

using ::testing::HasSubstr;
using ::testing::ThrowsMessage;

std::filesystem::path tempPath(const std::string& name)
{
    return std::filesystem::temp_directory_path() /
           ("marlix_textio_" + std::to_string(::getpid()) + "_" + name);
}

std::vector<std::string> readAllLines(TextReader& reader)
{
    std::vector<std::string> lines;
    while (!reader.eof())
        lines.emplace_back(reader.readLine());
    return lines;
}

// Every buffer size from tiny to large must give the same lines.
TEST(TextReader, LineEndsAreLfWithCarriageReturnsBelongingToThem)
{
    const std::string text = "LM=2\r\r\n1 2\r\n\r\r\n3 4\nlast\r";
    const std::vector<std::string> expected = {"LM=2", "1 2", "", "3 4", "last"};
    for (std::size_t size : {1, 2, 3, 5, 7, 64, 1 << 20}) {
        SCOPED_TRACE(size);
        auto reader = TextReader::fromString(text, size);
        EXPECT_EQ(readAllLines(reader), expected);
        EXPECT_TRUE(reader.eof());
        EXPECT_EQ(reader.readLine(), "");
    }
}

TEST(TextReader, CarriageReturnInsideALineIsKept)
{
    auto reader = TextReader::fromString("a\rb\r\nc");
    EXPECT_EQ(reader.readLine(), "a\rb");
    EXPECT_EQ(reader.readLine(), "c");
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
    EXPECT_FALSE(reader.seekEoln());
    EXPECT_EQ(reader.readChar(), 'y');
    EXPECT_TRUE(reader.seekEoln());
    EXPECT_EQ(reader.readChar(), '\n');
    EXPECT_TRUE(reader.seekEoln());  // blanks, then end of file
    EXPECT_EQ(reader.readChar(), -1);
}

TEST(TextReader, ReadCharReturnsOneLineEndForCrCrLf)
{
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
    EXPECT_EQ(reader.readLine(), " rest");
    ASSERT_TRUE(reader.readInteger(v));
    EXPECT_EQ(v, 3);
    EXPECT_FALSE(reader.readInteger(v));  // "4x"
    EXPECT_FALSE(reader.readInteger(v));  // end of file
    EXPECT_EQ(v, 3);
}

TEST(TextReader, LineLongerThanTheBufferIsReadWhole)
{
    std::string longLine(10'000'000, 'x');
    longLine[5'000'000] = ' ';
    auto reader = TextReader::fromString("a\n" + longLine + "\r\nb\n", 4096);
    EXPECT_EQ(reader.readLine(), "a");
    const std::string_view got = reader.readLine();
    EXPECT_EQ(got.size(), longLine.size());
    EXPECT_TRUE(got == longLine);
    EXPECT_EQ(reader.readLine(), "b");
    EXPECT_EQ(reader.lineNumber(), 4);
}

TEST(TextReader, ReadsAFileAndNamesAMissingOne)
{
    const auto path = tempPath("read.txt");
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fputs("one\r\ntwo", f);
        std::fclose(f);
    }
    TextReader reader(path, 2);
    EXPECT_EQ(readAllLines(reader), (std::vector<std::string>{"one", "two"}));
    std::filesystem::remove(path);

    const auto missing = tempPath("missing.lmk");
    EXPECT_THAT([&] { TextReader r(missing); },
                ThrowsMessage<FileError>("Cannot open file \"" + missing.string() + "\": No such file or directory"));
    EXPECT_THAT([&] { TextReader r(std::filesystem::temp_directory_path()); },
                ThrowsMessage<FileError>(HasSubstr("it is a directory")));
}

TEST(TextWriter, WritesNumbersAndCrLfLines)
{
    auto writer = TextWriter::toMemory();
    writer.write("LM=");
    writer.writeInt(3);
    writer.endLine();
    writer.writeFixed(12.5, 7, 5, ',');
    writer.put(' ');
    writer.writeFixed(-0.25, 7, 5, '.');
    writer.endLine();
    writer.writeLine("ID=0 ");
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
        const std::string big(1000, 'z');
        writer.writeLine(big);
        expected += big + "\r\n";
        writer.close();
    }
    std::string got;
    {
        std::FILE* f = std::fopen(path.c_str(), "rb");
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
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    {
        // Small output: the failure shows at close.
        TextWriter writer("/dev/full");
        writer.writeLine("LM=1");
        EXPECT_THAT([&] { writer.close(); },
                    ThrowsMessage<FileError>("Cannot write file \"/dev/full\": No space left on device"));
    }
    {
        // Large output: the failure shows while writing.
        TextWriter writer("/dev/full", 4096);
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
    const auto path = tempPath("no_such_dir") / "out.lmk";
    EXPECT_THAT([&] { TextWriter w(path); },
                ThrowsMessage<FileError>("Cannot create file \"" + path.string() + "\": No such file or directory"));
}

}  // namespace
}  // namespace marlix
