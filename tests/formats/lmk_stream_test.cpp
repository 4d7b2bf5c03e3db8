// ReadLmkFileEach hands over, one by one, exactly the specimens ReadLmkFile
// keeps.

#include "formats/lmk_file.h"
#include "formats/text_reader.h"
#include "formats/text_writer.h"
#include "model/lmkcomm.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace marlix {
namespace {

// Turns a list into text so that two lists can be compared as strings. The parameter is not const
// because writing can change specimens: baseY is reset for those without an image.
std::string canonical(TdataList& list)
{
    TextWriter w = TextWriter::toMemory();
    WriteLmkFile(w, list, NumberFormat{});
    return w.str();
}

TEST(ReadLmkFileEach, SameSpecimensAsTheWholeList)
{
    const std::string text =
        "LM=2\n1 2\n3 4\nOUTLINES=1\nCHAIN=3\n5 6\n012\nID=first\n"
        "LM3=1\n1 2 3\nCOMMENT=no id\nIMAGE=x.jpg\n"
        "LM=0\nCURVES=1\nPOINTS=1\n7 8\nSCALE=2\n";
    auto reader = TextReader::fromString(text);
    std::unique_ptr<TdataList> whole = std::make_unique<TdataList>();
    TSpecimen* first = nullptr;
    ASSERT_TRUE(ReadLmkFile(reader, first, whole, NumberFormat{}));

    auto streamed = TextReader::fromString(text, 7);
    TdataList handed;
    std::vector<std::string> ids;
    ASSERT_TRUE(ReadLmkFileEach(
        streamed,
        [&](std::unique_ptr<TSpecimen> s) {
            // Copy the ID before the move on the next line, after which s no longer owns the
            // specimen.
            ids.push_back(s->ID());
            handed.Add(std::move(s));
        },
        NumberFormat{}));
    // A specimen without an ID line gets its zero-based position, so the second and third are "1"
    // and "2". An ID read from the text carries a trailing blank.
    EXPECT_EQ(ids, (std::vector<std::string>{"first ", "1", "2"}));
    EXPECT_EQ(canonical(handed), canonical(*whole));
}

TEST(ReadLmkFileEach, StopsAndErrorsAsTheWholeList)
{
    const auto take = [](std::unique_ptr<TSpecimen>) {};
    std::string why;
    auto empty = TextReader::fromString("LM=1\n1 2\nLM=\n");
    // An empty count after a good specimen gives false and a message in why, whereas a wrong first
    // line, tested below, throws.
    EXPECT_FALSE(ReadLmkFileEach(empty, take, NumberFormat{}, &why));
    EXPECT_EQ(why, "the count on line 3 (LM=) is empty or -1");

    auto bad = TextReader::fromString("CURVES=1\n");
    try {
        ReadLmkFileEach(bad, take, NumberFormat{});
        FAIL() << "not refused";
    } catch (const ElmkException& e) {
        EXPECT_STREQ(e.what(), "Invalid format: a lmk file must begin with LM= or LM3=");
    }
}

}  // namespace
}  // namespace marlix
