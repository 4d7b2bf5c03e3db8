// The sliders file reader.

#include "fuzz_support.h"
#include "operations/MakeSlidersFile.h"

using namespace marlix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& path = fuzz::WriteScratch(data, size);
    const NumberFormat fmt = NumberFormat::fromDecimal(size % 2 ? ',' : '.');
    // Boxes are dropped by QuietRun and a MarlixError by Expect, so a malformed file is an
    // ordinary outcome, not a crash.
    fuzz::Expect([&] { (void)ops::ReadSlidersFile(fuzz::QuietRun(fmt), path, 12); });
    return 0;
}
