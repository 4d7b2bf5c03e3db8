#pragma once
// The operations that run at once when Compute is pressed, without a dialog;
// each is the runner of its row in the operation table.
// Each reads `files.input`, writes `files.output`, reports to `run.list`
// and raises MarlixError (ElmkException for its own messages). Whatever
// happens, the busy cursor is back when they return.

#include "model/run_context.h"

namespace marlix::ops {

/// Writes the specimens in a random order (from `*run.random`, which must be
/// set), each with "OrigNum=" and its old position appended to its variables.
void ScrambleOrder(const RunContext& run, const RunFiles& files);
/// Puts the specimens back in their "OrigNum=" order and removes the field.
void RestoreOrder(const RunContext& run, const RunFiles& files);
/// Tabulates the specimens' variables as a QMX, MATLAB or CSV matrix.
void BuildVariableMatrix(const RunContext& run, const RunFiles& files);
/// Writes the specimens without outlines and curves.
void DeleteOutlines(const RunContext& run, const RunFiles& files);
/// Writes the image name of every specimen to a CSV file and the listing.
void ListImages(const RunContext& run, const RunFiles& files);
/// Writes the specimens with only the file-name part of their image names;
/// input and output may be the same file.
void RemoveImagePaths(const RunContext& run, const RunFiles& files);
/// Replaces every specimen's landmarks by the points of its first X,Y outline.
void ConvertOutlineToLandmarks(const RunContext& run, const RunFiles& files);
/// Appends the points of every curve to the landmarks of each specimen.
void AppendCurvesToLandmarks(const RunContext& run, const RunFiles& files);

}  // namespace marlix::ops
