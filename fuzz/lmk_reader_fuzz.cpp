// The LMK reader on arbitrary text; what it accepts must write and read back.
// Built twice: MARLIX_FUZZ_DECIMAL is '.' or ','.

#include "fuzz_support.h"
#include "formats/lmk_file.h"
#include "formats/text_reader.h"
#include "formats/text_writer.h"
#include "model/lmkcomm.h"

#include <cstdlib>

using namespace marlix;

namespace {

bool Read(std::string text, std::size_t bufferSize, std::unique_ptr<TdataList>& list, NumberFormat fmt)
{
    TextReader reader = TextReader::fromString(std::move(text), bufferSize);
    reader.setPlatform(fuzz::Quiet());
    TSpecimen* first = nullptr;
    list = std::make_unique<TdataList>();
    return ReadLmkFile(reader, first, list, fmt);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const NumberFormat fmt = NumberFormat::fromDecimal(MARLIX_FUZZ_DECIMAL);
    // Odd sizes read through a tiny buffer so that lines straddle refills.
    const std::size_t bufferSize = size % 2 ? 7 : TextReader::kDefaultBufferSize;
    fuzz::Expect([&] {
        std::unique_ptr<TdataList> list;
        if (!Read(std::string(reinterpret_cast<const char*>(data), size), bufferSize, list, fmt) || !list)
            return;
        TextWriter out = TextWriter::toMemory();
        WriteLmkFile(out, *list, fmt);
        std::unique_ptr<TdataList> again;
        if (!Read(out.str(), bufferSize, again, fmt) || !again || again->Count() != list->Count())
            std::abort();
    });
    return 0;
}
