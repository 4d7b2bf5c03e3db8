/*
 * Sets up the shared state and guards a run over it. OperationRun marks the state as running and
 * holds the FileScope, while context() and files() hand the operation its settings and names.
 */
#include "shell/marlix_globals.h"

#include "model/lmkcomm.h"
#include "shell/listing.h"
#include "shell/operation_table.h"

#include <chrono>

namespace marlix {

const char* const DefaultBaseCaption = "Marlix ver. 1.82 64 bits";

MarlixState::MarlixState()
    : Listing(NullListing()),
      Random(static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()))
{
}

MarlixState::~MarlixState() = default;

void MarlixState::setDecimalChar(char decimalChar)
{
    const NumberFormat format = NumberFormat::fromDecimal(decimalChar);
    DecimalChar = format.decimal;
    ListSeparator = format.listSeparator;
}

RunContext MarlixState::context()
{
    // Points at the state's own generator, so numbers drawn by one operation advance it for the
    // next.
    return {.platform = platform(), .listing = Listing, .format = numberFormat(), .random = &Random};
}

RunFiles MarlixState::files() const
{
    return {InputFileName, OutputFileName, InputDirectory, OutputDirectory, InputExtension, OutputExtension};
}

OperationRun::OperationRun(MarlixState& state) : state_(state)
{
    if (state_.Running)
        throw ElmkException("Another operation is still running.");
    state_.Running = true;
    try {
        // Only an operation without a refusal of equal names rewrites its input.
        const bool inPlace = state_.OptCode >= 0 && state_.OptCode < OperationCount &&
                             OperationInfo(state_.OptCode).sameNamesMessage.empty();
        files_.emplace(state_.InputFileName, state_.OutputFileName, inPlace);
    } catch (...) {
        // No destructor runs for a constructor that throws, so without this reset every later run
        // would be refused.
        state_.Running = false;
        throw;
    }
}

OperationRun::~OperationRun()
{
    state_.Running = false;
}

// Shifting the 64-bit draw by 11 leaves 0 to 2^53-1, which a double holds exactly; the largest
// result is 1 - 2^-53.
double RandomUnit(MarlixState& state)
{
    // 53 random bits: uniform_real_distribution differs between libraries.
    return static_cast<double>(state.Random() >> 11) * 0x1.0p-53;
}

}  // namespace marlix
