// The curve points file reader of the unbend dialog.

#include "fuzz_support.h"
#include "operations/UnbendSpecimens.h"
#include "shell/marlix_globals.h"

using namespace marlix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& path = fuzz::WriteScratch(data, size);
    fuzz::Expect([&] {
        MarlixState state;
        state.setDecimalChar(size % 2 ? ',' : '.');
        ops::UnbendData unbend;
        unbend.p = 12;
        ops::ReadCurvePointsFile(state, unbend, path);
    });
    return 0;
}
