#pragma once
// The landmark input of the dialog operations: an LMK file or landmark data
// in a QMX matrix, chosen by the input's name.

#include "model/lmkcomm.h"
#include "model/run_context.h"

#include <memory>
#include <string>

namespace marlix::ops {

/// Reads `fileName` with LoadLandmarkFile. A file without specimens is
/// refused with ElmkException as well, so no operation writes an empty
/// result and reports it saved.
std::unique_ptr<TdataList> ReadLandmarkInput(const RunContext& run, const std::string& fileName);

/// Raises ElmkException "File not found,bad name? (%s)" when `fileName`
/// cannot be opened for reading.
void CheckCanOpen(const std::string& fileName);

/// The landmark input of a dialog operation: the specimens and p, the
/// landmark count of the first specimen.
struct DialogInput {
    std::unique_ptr<TdataList> data;
    int p = 0;
};

/// Reads `fileName` with ReadLandmarkInput and takes p from the first specimen.
DialogInput ReadDialogInput(const RunContext& run, const std::string& fileName);

}  // namespace marlix::ops
