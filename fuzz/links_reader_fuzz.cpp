// The links file reader (make links) and the unbend dialog's links reader.

#include "fuzz_support.h"
#include "operations/MakeLinksFile.h"
#include "operations/UnbendSpecimens.h"

using namespace marlix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& path = fuzz::WriteScratch(data, size);
    const NumberFormat fmt = NumberFormat::fromDecimal(size % 2 ? ',' : '.');
    fuzz::Expect([&] { (void)ops::ReadLinksFile(fuzz::QuietRun(fmt), path, 12); });
    // A separate Expect, so that a refusal by the first reader does not keep this one from the
    // same file. The UnbendData is new for each input, so nothing carries over.
    fuzz::Expect([&] {
        ops::UnbendData unbend;
        unbend.p = 12;
        ops::ReadDisplayLinksFile(fuzz::QuietRun(fmt), unbend, path);
    });
    return 0;
}
