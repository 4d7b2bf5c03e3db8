/*
 * Turns the operation code held in the shared state into one call of a batch runner. The run
 * context and the file names are taken from the state before the switch, and the chosen runner is
 * handed those two instead of the state itself. An error raised by a runner passes straight
 * through to the caller.
 */
#include "operations/batch_operations.h"

#include "shell/marlix_globals.h"
#include "shell/operation_table.h"

namespace marlix {

void RunBatchOperation(MarlixState& state)
{
    const RunContext run = state.context();
    const RunFiles files = state.files();
    // Every code is named, so that a new operation cannot be forgotten here.
    switch (static_cast<OpCode>(state.OptCode)) {
    case OpCode::ScrambleOrder: ops::ScrambleOrder(run, files); break;
    case OpCode::RestoreOrder: ops::RestoreOrder(run, files); break;
    case OpCode::BuildVariableMatrix: ops::BuildVariableMatrix(run, files); break;
    case OpCode::DeleteOutlines: ops::DeleteOutlines(run, files); break;
    case OpCode::ConvertOutlineToLandmarks: ops::ConvertOutlineToLandmarks(run, files); break;
    case OpCode::AppendCurvesToLandmarks: ops::AppendCurvesToLandmarks(run, files); break;
    case OpCode::ListImages: ops::ListImages(run, files); break;
    case OpCode::RemoveImagePaths: ops::RemoveImagePaths(run, files); break;
    // These codes return quietly, with no error and no listing line. So does a value outside the
    // enumeration, since the switch has no default.
    case OpCode::BuildLmkFile:
    case OpCode::AddVariable:
    case OpCode::AppendFiles:
    case OpCode::DeleteLandmarks:
    case OpCode::ConvertLmkFile:
    case OpCode::SplitQmxFile:
    case OpCode::MakeLinksFile:
    case OpCode::MakeSlidersFile:
    case OpCode::UnbendSpecimens:
    case OpCode::MakeSym:
    case OpCode::DeleteSpecimens:
    case OpCode::ComputeArea:
    case OpCode::SplitLmkFile:
        break;  // dialog operations
    }
}

}  // namespace marlix
