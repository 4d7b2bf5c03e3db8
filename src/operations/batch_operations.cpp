#include "operations/batch_operations.h"

#include "shell/operation_table.h"

namespace marlix {

void RunBatchOperation(MarlixState& state)
{
    // Every code is named, so that a new operation cannot be forgotten here.
    switch (static_cast<OpCode>(state.OptCode)) {
    case OpCode::ScrambleOrder: ScrambleOrder(state); break;
    case OpCode::RestoreOrder: RestoreOrder(state); break;
    case OpCode::BuildVariableMatrix: BuildVariableMatrix(state); break;
    case OpCode::DeleteOutlines: DeleteOutlines(state); break;
    case OpCode::ConvertOutlineToLandmarks: ConvertOutlineToLandmarks(state); break;
    case OpCode::AppendCurvesToLandmarks: AppendCurvesToLandmarks(state); break;
    case OpCode::ListImages: ListImages(state); break;
    case OpCode::RemoveImagePaths: RemoveImagePaths(state); break;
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
