// Inputs the fuzz targets found, minimised, with what the readers must do
// with them. Memory faults among them show under the sanitizer build.

#include "formats/lmk_file.h"
#include "formats/text_reader.h"
#include "model/lmkcomm.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace marlix {
namespace {

std::string FuzzData(const std::string& name)
{
    std::ifstream in(std::filesystem::path(MARLIX_TEST_DATA_DIR) / "fuzz" / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(FuzzRegressions, LastLineThatFillsTheBufferExactly)
{
    // The buffer grows (or moves its bytes) just as the source runs dry:
    // the line must come from where the bytes are now.
    for (std::size_t bufferSize : {4, 8}) {
        TextReader r = TextReader::fromString("abcdefgh", bufferSize);
        EXPECT_EQ(r.readLine(), "abcdefgh") << bufferSize;
        EXPECT_TRUE(r.eof());
    }
    TextReader moved = TextReader::fromString("abcde\nxy", 8);
    EXPECT_EQ(moved.readLine(), "abcde");
    EXPECT_EQ(moved.readLine(), "xy");

    TextReader reader = TextReader::fromString(FuzzData("lmk_line_at_buffer_end.lmk"), 7);
    TSpecimen* first = nullptr;
    auto list = std::make_unique<TdataList>();
    try {
        ReadLmkFile(reader, first, list, NumberFormat{});
        ADD_FAILURE() << "no error";
    } catch (const ElmkException& e) {
        EXPECT_STREQ(e.what(), "Invalid format: a lmk file must begin with LM= or LM3=");
    }
}

}  // namespace
}  // namespace marlix
