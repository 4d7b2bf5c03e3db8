#pragma once
// The landmark input of the dialog operations: an LMK file when the input's
// extension is ".LMK", landmark data in a QMX matrix otherwise.

#include "model/lmkcomm.h"

#include <memory>

namespace marlix {

struct MarlixState;

/// Reads `InputFileName` by `InputExtension`. A file that gives no specimen
/// is refused with ElmkException, so no operation writes an empty result.
std::unique_ptr<TdataList> ReadLandmarkInput(const MarlixState& state);

}  // namespace marlix
