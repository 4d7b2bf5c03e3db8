/*
 * Turns an operation code into the dialog that gathers that operation's choices. A single switch
 * picks the create function, which gets the shared state and the main window, and its result goes
 * back unchanged. Null stands both for a code out of range and for an operation that runs without
 * a dialog, so callers must test the pointer.
 */
#include "operation_dialogs.h"

#include "plot/plotdialogs.h"

#include "shell/operation_table.h"

namespace marlix::ui {

QWidget* createOperationDialog(int code, MarlixState& state, QWidget* mainWindow)
{
    // Tested before the cast, so -1 or OperationCount itself ends here and never reaches the
    // switch.
    if (code < 0 || code >= OperationCount)
        return nullptr;
    // Every code is named, so that a new operation cannot be forgotten here.
    switch (static_cast<OpCode>(code)) {
    case OpCode::BuildLmkFile: return createBuildLmkFileDialog(state, mainWindow);
    case OpCode::AddVariable: return createAddVariableDialog(state, mainWindow);
    case OpCode::AppendFiles: return createAppendFilesDialog(state, mainWindow);
    case OpCode::DeleteLandmarks: return createDeleteLandmarksDialog(state, mainWindow);
    case OpCode::ConvertLmkFile: return createConvertLmkFileDialog(state, mainWindow);
    case OpCode::SplitQmxFile: return createSplitQmxFileDialog(state, mainWindow);
    case OpCode::MakeLinksFile: return createMakeLinksDialog(state, mainWindow);
    case OpCode::MakeSlidersFile: return createMakeSlidersDialog(state, mainWindow);
    case OpCode::UnbendSpecimens: return createUnbendDialog(state, mainWindow);
    case OpCode::MakeSym: return createMakeSymDialog(state, mainWindow);
    case OpCode::DeleteSpecimens: return createDeleteSpecimensDialog(state, mainWindow);
    case OpCode::ComputeArea: return createComputeAreaDialog(state, mainWindow);
    case OpCode::SplitLmkFile: return createSplitLmkFileDialog(state, mainWindow);
    case OpCode::ScrambleOrder:
    case OpCode::RestoreOrder:
    case OpCode::BuildVariableMatrix:
    case OpCode::DeleteOutlines:
    case OpCode::ConvertOutlineToLandmarks:
    case OpCode::AppendCurvesToLandmarks:
    case OpCode::ListImages:
    case OpCode::RemoveImagePaths:
        return nullptr;  // batch operations
    }
    // With no default in the switch, compilers can warn about an enumerator left out; this return
    // covers a value that matches no case.
    return nullptr;
}

}  // namespace marlix::ui
