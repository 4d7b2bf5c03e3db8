// The split-QMX text reader on arbitrary text.

#include "fuzz_support.h"
#include "formats/text_reader.h"
#include "operations/splitQmxFile.h"

using namespace marlix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const NumberFormat fmt = NumberFormat::fromDecimal(size % 2 ? ',' : '.');
    // Reading and the cell walk share one Expect, so the walk runs only on a matrix the reader
    // accepted. Rows and columns count from 1, and a matrix with no rows is not walked.
    fuzz::Expect([&] {
        TextReader reader = TextReader::fromString(std::string(reinterpret_cast<const char*>(data), size),
                                                   size % 3 ? TextReader::kDefaultBufferSize : 5);
        // Set before reading, so that the reader's boxes go to the quiet platform.
        reader.setPlatform(fuzz::Quiet());
        const ops::SplitQmxInput in = ops::ReadSplitQmxMatrix(reader, fmt);
        for (int r = 1; r <= in.nRows; ++r)
            for (int c = 1; c <= in.nCols; ++c)
                (void)in.cells.cell(static_cast<std::size_t>(r), static_cast<std::size_t>(c));
    });
    return 0;
}
