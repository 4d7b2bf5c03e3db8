#include "operation_dialogs.h"

namespace marlix::ui {

QWidget* createOperationDialog(int code, MarlixState& state, QWidget* mainWindow)
{
    (void)state;
    (void)mainWindow;
    switch (code) {
    default:
        return nullptr;
    }
}

}  // namespace marlix::ui
