#include "support/lmk_support.h"

#include "formats/text_reader.h"
#include "formats/text_writer.h"
#include "model/lmkcnst.h"

#include <gtest/gtest.h>

namespace marlix::test {

std::string WithLineEnds(std::string_view text, const std::string& end)
{
    static const std::string cycle[] = {"\r\n", "\r", "\r\r\n"};
    std::string out;
    std::size_t k = 0;
    for (char c : text) {
        if (c != '\n')
            out.push_back(c);
        else
            out += end.empty() ? cycle[k++ % 3] : end;
    }
    return out;
}

std::unique_ptr<TdataList> readLmk(const std::string& text, NumberFormat fmt, Platform& platform)
{
    auto reader = TextReader::fromString(text, 13);
    reader.setPlatform(platform);
    auto list = std::make_unique<TdataList>();
    TSpecimen* first = nullptr;
    std::string why;
    const bool ok = ReadLmkFile(reader, first, list, fmt, &why);
    EXPECT_TRUE(ok) << why;
    if (ok && list->Count() > 0) {
        EXPECT_EQ(first, &list->Items(0));
    }
    return list;
}

std::string readOutcome(const std::string& text, NumberFormat fmt, Platform& platform)
{
    auto reader = TextReader::fromString(text, 13);
    reader.setPlatform(platform);
    auto list = std::make_unique<TdataList>();
    TSpecimen* first = nullptr;
    std::string why;
    try {
        if (ReadLmkFile(reader, first, list, fmt, &why))
            return "true";
        EXPECT_EQ(list, nullptr);
        EXPECT_EQ(first, nullptr);
        return "false: " + why;
    } catch (const ElmkException& e) {
        EXPECT_EQ(list, nullptr);
        return std::string("ElmkException: ") + e.what();
    } catch (const ConversionError& e) {
        EXPECT_EQ(list, nullptr);
        return std::string("ConversionError: ") + e.what();
    } catch (const RangeError& e) {
        EXPECT_EQ(list, nullptr);
        return std::string("RangeError: ") + e.what();
    } catch (const ListIndexError& e) {
        EXPECT_EQ(list, nullptr);
        return std::string("ListIndexError: ") + e.what();
    }
}

std::string writeLmk(TdataList& list, NumberFormat fmt)
{
    auto writer = TextWriter::toMemory();
    WriteLmkFile(writer, list, fmt);
    writer.close();
    return writer.str();
}

}  // namespace marlix::test
