// ReadQmxMatrix and ReadQmxLandmarks on arbitrary text, under the decimal
// character chosen by the input's length.

#include "fuzz_support.h"
#include "formats/qmx_reader.h"
#include "formats/text_reader.h"
#include "model/lmkcomm.h"

using namespace marlix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const NumberFormat fmt = NumberFormat::fromDecimal(size % 2 ? ',' : '.');
    const std::string text(reinterpret_cast<const char*>(data), size);
    fuzz::Expect([&] {
        // Sizes divisible by 3 read through a buffer of 5, so that lines cross refills. Together
        // with the parity rule for the decimal character, sizes 0 to 3 already cover the four
        // combinations: size 3 takes ',' and the small buffer.
        TextReader reader = TextReader::fromString(text, size % 3 ? TextReader::kDefaultBufferSize : 5);
        reader.setPlatform(fuzz::Quiet());
        QmxMatrix m;
        ReadQmxMatrix(reader, fmt, m);
        // Every announced cell must be there.
        for (int r = 1; r <= m.nRows; ++r)
            for (int c = 1; c <= m.nCols; ++c)
                (void)m.cells.cell(static_cast<std::size_t>(r), static_cast<std::size_t>(c));
    });
    // Starts again from the same text with a new reader, so a refused matrix does not stop the
    // landmark reading.
    fuzz::Expect([&] {
        TextReader reader = TextReader::fromString(text);
        reader.setPlatform(fuzz::Quiet());
        TdataList list;
        TSpecimen* last = nullptr;
        ReadQmxLandmarks(reader, fmt, last, list);
    });
    return 0;
}
