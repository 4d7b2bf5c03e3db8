#pragma once
// The landmark input of the dialog operations: an LMK file or landmark data
// in a QMX matrix, chosen by the input's name.

#include "model/lmkcomm.h"

#include <memory>

namespace marlix {

struct MarlixState;

/// Reads `InputFileName` with LoadLandmarkFile. A file without specimens
/// is refused with ElmkException as well, so no operation writes an empty
/// result and reports it saved.
std::unique_ptr<TdataList> ReadLandmarkInput(const MarlixState& state);

}  // namespace marlix
