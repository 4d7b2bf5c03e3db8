// LMK to LMK conversion is written while the input is read; its files and
// listing must be those of reading the whole input first.

#include "operations/ConvertLmkFileu.h"

#include "file_operation_fixture.h"
#include "formats/lmk_file.h"
#include "formats/text_writer.h"
#include "model/lmkcomm.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace marlix {
namespace {

using ::testing::ElementsAre;
using testing::FileOperationTest;
using testing::ReadBytes;

class ConvertLmkStreamTest : public FileOperationTest {};

TEST_F(ConvertLmkStreamTest, SameBytesAndListingAsTheWholeList)
{
    const std::string input =
        writeFile("in.lmk", "LM=3\r\n1 2\r\n3 4\r\n5 6\r\nCURVES=1\r\nPOINTS=2\r\n1 1\r\n2 2\r\nIMAGE=a b.jpg\r\n"
                            "LM3=2\r\n1 2 3\r\n4 5 6\r\nID=x\r\nCOMMENT=c\r\nVARIABLES=v=1\r\nSCALE=0.5\r\n"
                            "LM=0\r\n");
    auto list = LoadLmkFile(input, NumberFormat{});
    TextWriter expected = TextWriter::toMemory();
    WriteLmkFile(expected, *list, NumberFormat{});

    setFiles(input, path("out.lmk"));
    ConvertLmkFile(state, {});
    EXPECT_EQ(ReadBytes(path("out.lmk")), expected.str());
    EXPECT_EQ(state.InputData, nullptr);
    EXPECT_THAT(listing.lines,
                ElementsAre("@H..... Convert file type .....", "Converting: " + input, "To: " + path("out.lmk"),
                            "Scale factor will not be applied", "Convert to .lmk file format.", "File saved."));
}

TEST_F(ConvertLmkStreamTest, RefusedInputLeavesNoFileAndNoConversionLines)
{
    const struct {
        const char* bytes;
        const char* message;
    } cases[] = {
        {"LM=1\n1 2\nLM=1\n1 x\n", "'x' is not a valid floating point value\nBad decimal character in coordinates?"},
        {"LM=1\n1 2\nLM=\n", nullptr},
        {"\n \n", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        listing.lines.clear();
        setFiles(writeFile("bad.lmk", c.bytes), path("out.lmk"));
        try {
            ConvertLmkFile(state, {});
            ADD_FAILURE() << "not refused";
        } catch (const MarlixError& e) {
            if (c.message)
                EXPECT_STREQ(e.what(), c.message);
            else
                EXPECT_THAT(e.what(), ::testing::StartsWith("File \"" + path("bad.lmk") + "\" was not read:\n"));
        }
        EXPECT_FALSE(std::filesystem::exists(path("out.lmk")));
        EXPECT_THAT(listing.lines, ElementsAre("@H..... Convert file type ....."));
    }
}

TEST_F(ConvertLmkStreamTest, ExistingOutputSurvivesARefusedInput)
{
    writeFile("out.lmk", "old");
    setFiles(writeFile("bad.lmk", "LM=1\n1 2\nLM=1\n1 x\n"), path("out.lmk"));
    EXPECT_THROW(ConvertLmkFile(state, {}), ElmkException);
    EXPECT_EQ(ReadBytes(path("out.lmk")), "old");
}

}  // namespace
}  // namespace marlix
