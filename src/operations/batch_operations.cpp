#include "operations/batch_operations.h"

namespace marlix {

void RunBatchOperation(MarlixState& state)
{
    switch (state.OptCode) {
    case 0: ScrambleOrder(state); break;
    case 1: RestoreOrder(state); break;
    case 4: BuildVariableMatrix(state); break;
    case 7: DeleteOutlines(state); break;
    case 13: ConvertOutlineToLandmarks(state); break;
    case 14: AppendCurvesToLandmarks(state); break;
    case 18: ListImages(state); break;
    case 20: RemoveImagePaths(state); break;
    }
}

}  // namespace marlix
