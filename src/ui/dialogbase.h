#pragma once
// The one base of the operation dialogs: placement kept in the settings,
// errors shown in the application's error box, the busy guard around the
// core's work, F1 help and one close path.

#include "model/specimen.h"
#include "shell/dispatch.h"
#include "shell/marlix_globals.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace marlix::ui {

class CheckList;

/// The file dialogs the operation dialogs open (load and save of side files);
/// replaced by the tests, which cannot click.
using SideFileDialogFn = std::function<std::optional<std::string>(
    const FileDialogSettings& settings, const std::string& startDirectory, bool save)>;
void setSideFileDialog(SideFileDialogFn fn);
/// Runs a core step for a dialog inside an OperationRun; a MarlixError (or a
/// second operation, or running out of memory) goes to the error box over `dialog`. False
/// on such an error.
bool runCoreStep(QWidget* dialog, MarlixState& state, const std::function<void()>& work);

std::optional<std::string> runSideFileDialog(QWidget* parent, const FileDialogSettings& settings,
                                             const std::string& startDirectory, bool save);

/// A dialog that can say what its Create would run with: the options struct
/// the command line fills for the same operation. Reads the widgets only.
template <class Options>
class OptionsDialog {
public:
    virtual ~OptionsDialog() = default;
    virtual Options options() const = 0;
};

/// What the base needs to know of a dialog: the window name its placement is
/// kept under (also its object name), its F1 page, and whether closing frees it.
struct DialogDescriptor {
    const char* windowName;
    /// A HelpTopic (ui/help.h); 0: F1 does nothing.
    int helpTopic = 0;
    /// False for a dialog that is only hidden on close and lives on.
    bool freeOnClose = true;
};

/// A modeless operation dialog, the base of every operation's dialog (the plot
/// dialogs add their plot through PlotDialog). Closing it, by its close box,
/// Escape or its own Cancel/Create buttons (all through close()), saves its
/// placement and, when it is freed on close, releases what it holds once.
class OperationDialog : public QDialog {
    Q_OBJECT
public:
    OperationDialog(MarlixState& state, QWidget* mainWindow, const DialogDescriptor& descriptor);

    /// Escape and the Cancel buttons close like the window's close box.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;
    /// Called once when the dialog closes for good: drops the specimens and
    /// whatever else the dialog holds.
    virtual void released() { specimens_.reset(); }
    /// Puts the window where it was last closed (after its layout is set);
    /// false when nothing was saved for it.
    virtual bool restorePlacement();
    /// Widens the window, within the screen, until `list` shows its widest
    /// row whole; for the first opening, when restorePlacement found nothing.
    void widenToShowRows(CheckList& list);
    /// Runs the core's work inside the one OperationRun; a MarlixError (or an
    /// operation already running) goes to the error box. False on error.
    bool guarded(const std::function<void()>& work);
    /// The directory the side-file dialogs start in: the one last used.
    std::string lastDirectory() const;
    /// The side-file dialog, starting in lastDirectory() when it still exists.
    std::optional<std::string> chooseFile(const FileDialogSettings& settings, bool save);
    /// Writes `CurrentDirectory` to the settings under Files/Directory.
    void storeDirectory();

    MarlixState& state_;
    /// The specimens the dialog read when it opened and hands to Create; none
    /// for a dialog that reads at Create.
    std::unique_ptr<TdataList> specimens_;

private:
    std::string windowName_;
    bool freeOnClose_;
    bool closed_ = false;
};

}  // namespace marlix::ui
