#include "operation_dialogs.h"

#include "dialogs_a.h"
#include "plot/plotdialogs.h"

namespace marlix::ui {

QWidget* createOperationDialog(int code, MarlixState& state, QWidget* mainWindow)
{
    switch (code) {
    case 2:
        return createBuildLmkFileDialog(state, mainWindow);
    case 3:
        return createAddVariableDialog(state, mainWindow);
    case 5:
        return createAppendFilesDialog(state, mainWindow);
    case 6:
        return createDeleteLandmarksDialog(state, mainWindow);
    case 8:
        return createConvertLmkFileDialog(state, mainWindow);
    case 9:
        return createSplitQmxFileDialog(state, mainWindow);
    case 10:
        return createMakeLinksDialog(state, mainWindow);
    case 11:
        return createMakeSlidersDialog(state, mainWindow);
    case 12:
        return createUnbendDialog(state, mainWindow);
    case 15:
        return createMakeSymDialog(state, mainWindow);
    case 16:
        return createDeleteSpecimensDialog(state, mainWindow);
    case 17:
        return createComputeAreaDialog(state, mainWindow);
    case 19:
        return createSplitLmkFileDialog(state, mainWindow);
    default:
        return nullptr;
    }
}

}  // namespace marlix::ui
