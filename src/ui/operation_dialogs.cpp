#include "operation_dialogs.h"

#include "plot/plotdialogs.h"

namespace marlix::ui {

QWidget* createOperationDialog(int code, MarlixState& state, QWidget* mainWindow)
{
    switch (code) {
    case 6:
        return createDeleteLandmarksDialog(state, mainWindow);
    case 10:
        return createMakeLinksDialog(state, mainWindow);
    case 11:
        return createMakeSlidersDialog(state, mainWindow);
    case 12:
        return createUnbendDialog(state, mainWindow);
    case 15:
        return createMakeSymDialog(state, mainWindow);
    default:
        return nullptr;
    }
}

}  // namespace marlix::ui
