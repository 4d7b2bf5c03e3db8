// The group-N file reader and the parsing of its sizes.

#include "fuzz_support.h"
#include "operations/groupSizes.h"

using namespace marlix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& path = fuzz::WriteScratch(data, size);
    const NumberFormat fmt = NumberFormat::fromDecimal(size % 2 ? ',' : '.');
    // The steps share one Expect because each needs the result before it: a MarlixError from
    // loading or parsing skips the rest, and the input counts as refused.
    fuzz::Expect([&] {
        const auto memo = ops::LoadGroupNFile(fuzz::QuietRun(fmt), path, 10);
        const auto sizes = ops::ParseGroupSizes(memo);
        ops::CheckGroupSizes(sizes, 10);
    });
    return 0;
}
