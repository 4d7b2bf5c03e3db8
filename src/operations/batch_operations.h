#pragma once
// The operations that run at once when Compute is pressed, without a dialog.
// Each reads `InputFileName`, writes `OutputFileName`, reports to
// `state.Listing` and raises MarlixError (ElmkException for its own
// messages). Whatever happens, `InputData` and `OutputData` are null again
// and the busy cursor is back when they return.

#include "shell/marlix_globals.h"

namespace marlix {

/// Writes the specimens in a random order (from `state.Random`), each with
/// "OrigNum=" and its old position appended to its variables.
void ScrambleOrder(MarlixState& state);
/// Puts the specimens back in their "OrigNum=" order and removes the field.
void RestoreOrder(MarlixState& state);
/// Tabulates the specimens' variables as a QMX, MATLAB or CSV matrix.
void BuildVariableMatrix(MarlixState& state);
/// Writes the specimens without outlines and curves.
void DeleteOutlines(MarlixState& state);
/// Writes the image name of every specimen to a CSV file and the listing.
void ListImages(MarlixState& state);
/// Writes the specimens with only the file-name part of their image names;
/// input and output may be the same file.
void RemoveImagePaths(MarlixState& state);
/// Replaces every specimen's landmarks by the points of its first X,Y outline.
void ConvertOutlineToLandmarks(MarlixState& state);
/// Appends the points of every curve to the landmarks of each specimen.
void AppendCurvesToLandmarks(MarlixState& state);

/// Runs the batch operation of `state.OptCode` (nothing for other codes);
/// the front ends hand it to Compute.
void RunBatchOperation(MarlixState& state);

}  // namespace marlix
