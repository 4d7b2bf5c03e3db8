// The keep/delete file reader of delete/reorder specimens.

#include "fuzz_support.h"
#include "operations/deleteSpecimens.h"

using namespace marlix;

// A refusal by the reader ends the input normally, and the parsed result is dropped: only how the
// call ends matters here.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& path = fuzz::WriteScratch(data, size);
    fuzz::Expect([&] {
        const RunContext run = fuzz::QuietRun(NumberFormat::fromDecimal(size % 2 ? ',' : '.'));
        (void)ops::ReadKeepDeleteFile(run, path, 4);
    });
    return 0;
}
