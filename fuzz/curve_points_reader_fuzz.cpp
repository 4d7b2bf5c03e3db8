// The curve points file reader of the unbend dialog.

#include "fuzz_support.h"
#include "operations/UnbendSpecimens.h"

using namespace marlix;

// The reader gets the input through a scratch file. Expect absorbs a MarlixError; another
// exception type passes through and ends the run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& path = fuzz::WriteScratch(data, size);
    fuzz::Expect([&] {
        // An odd size selects ',', an even one '.'.
        const RunContext run = fuzz::QuietRun(NumberFormat::fromDecimal(size % 2 ? ',' : '.'));
        ops::UnbendData unbend;
        unbend.p = 12;
        ops::ReadCurvePointsFile(run, unbend, path);
    });
    return 0;
}
