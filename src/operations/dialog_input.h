#pragma once
// Reading the input of a dialog operation when its dialog opens: the landmark
// data of InputFileName into InputData, the LMK reader for ".LMK" and the QMX
// reader otherwise.

#include <string>

namespace marlix {
struct MarlixState;
}

namespace marlix::ops {

/// "File not found,bad name? (%s)".
std::string FileNotFoundMessage(const std::string& fileName);

/// Raises ElmkException with FileNotFoundMessage when `fileName` cannot be
/// opened for reading.
void CheckCanOpen(const std::string& fileName);

/// Reads `state.InputFileName` into `state.InputData` (replacing any list)
/// with the LMK reader when `InputExtension` is ".LMK", else as QMX landmarks;
/// sets `SpecimenCount` and returns p, the landmark count of the first
/// specimen. On any error InputData stays empty.
int ReadDialogInput(MarlixState& state);

}  // namespace marlix::ops
