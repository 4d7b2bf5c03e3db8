#pragma once
// What the plot dialogs share: a modeless window over the program state that
// keeps its placement in the settings, shows the core's errors in the error
// box, and opens its side files through the operation dialogs' replaceable
// file dialog (setSideFileDialog).

#include "shell/marlix_globals.h"
#include "shell/operation_table.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QLabel;
class QPushButton;

namespace marlix::ui {

class PlotDialog : public QDialog {
    Q_OBJECT
public:
    PlotDialog(MarlixState& state, QWidget* mainWindow, const char* windowName);
    ~PlotDialog() override;

    /// Escape and Cancel close the window as its close box does.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;
    /// Shown or resized: the plot is fitted to the new size.
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    /// Fits the plot and the panels to the window.
    virtual void relayout() {}
    /// Releases what the dialog holds (the specimens it owns); runs once, when it closes.
    virtual void released();
    /// Puts the window where it was last closed; the first time (nothing
    /// saved yet) it opens at a size that shows the whole first specimen.
    void restorePlacement();
    /// Runs the core's work inside the one OperationRun; a MarlixError (or
    /// an operation already running) goes to the error box. False on error.
    bool guarded(const std::function<void()>& work);
    /// The side-file dialog, starting in the folder stored in the settings.
    std::optional<std::string> chooseFile(const FileDialogSettings& settings, bool save);
    /// Writes `CurrentDirectory` to the settings under Files/Directory.
    void storeDirectory();

    MarlixState& state_;
    /// False after the settings were closed (the unbend dialog does so).
    bool savePlacement_ = true;

private:
    /// Grows the window, within the screen's available area, until the plot's
    /// scroll area no longer scrolls.
    void growToShowPlot();

    std::string windowName_;
    bool released_ = false;
    bool fitOnFirstShow_ = false;
};

QPushButton* makeButton(const char* objectName, const QString& text, const QString& hint);
QLabel* makeLabel(const char* objectName, const QString& text);

}  // namespace marlix::ui
