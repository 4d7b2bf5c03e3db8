#include "dialogbase.h"

#include "checklist.h"
#include "errorbox.h"
#include "filedialogs.h"
#include "help.h"
#include "qtext.h"
#include "placement.h"

#include "model/lmkcnst.h"
#include "model/text_helpers.h"
#include "shell/settings.h"

#include <QCloseEvent>
#include <QLayout>
#include <QScreen>

#include <filesystem>
#include <new>

namespace marlix::ui {

namespace {

SideFileDialogFn& sideFileDialog()
{
    static SideFileDialogFn fn;
    return fn;
}

}  // namespace

void setSideFileDialog(SideFileDialogFn fn)
{
    sideFileDialog() = std::move(fn);
}

bool runCoreStep(QWidget* dialog, MarlixState& state, const std::function<void()>& work)
{
    QString error;
    try {
        // Pending events run while an operation works: a click in a dialog must not start a second one.
        OperationRun run(state);
        work();
        run.commit();
    } catch (const MarlixError& e) {
        error = toQString(e.what());
    } catch (const std::bad_alloc&) {
        error = QStringLiteral("Out of memory");
    }
    if (error.isEmpty())
        return true;
    showErrorBox(dialog, error);
    return false;
}

std::optional<std::string> runSideFileDialog(QWidget* parent, const FileDialogSettings& settings,
                                             const std::string& startDirectory, bool save)
{
    if (sideFileDialog())
        return sideFileDialog()(settings, startDirectory, save);
    return runFileDialog(parent, settings, startDirectory, save);
}

OperationDialog::OperationDialog(MarlixState& state, QWidget* mainWindow, const DialogDescriptor& descriptor)
    : QDialog(mainWindow), state_(state), windowName_(descriptor.windowName), freeOnClose_(descriptor.freeOnClose)
{
    setObjectName(QString::fromStdString(windowName_));
    setModal(false);
    if (freeOnClose_)
        setAttribute(Qt::WA_DeleteOnClose);
    if (descriptor.helpTopic != 0)
        installHelpShortcut(this, descriptor.helpTopic);
}

void OperationDialog::reject()
{
    close();
}

void OperationDialog::closeEvent(QCloseEvent* e)
{
    try {
        saveWindowPlacement(this, state_.IniFile, windowName_);
    } catch (const MarlixError&) {
        // A settings file that cannot be written must not keep the window open.
    }
    if (freeOnClose_ && !closed_) {
        closed_ = true;
        released();
    }
    // Not QDialog's: it would reject() again from inside the close and,
    // finding the window still visible, refuse every close but the frame's.
    e->accept();
}

bool OperationDialog::restorePlacement()
{
    return restoreWindowPlacement(this, state_.IniFile, windowName_);
}

void OperationDialog::widenToShowRows(CheckList& list)
{
    if (layout())
        layout()->activate();
    const int extra = list.rowsWidth() - list.width();
    if (extra <= 0)
        return;
    int wanted = width() + extra;
    if (const QScreen* s = screen())
        wanted = std::min(wanted, s->availableGeometry().width() - (frameGeometry().width() - width()));
    resize(std::max(wanted, width()), height());
}

bool OperationDialog::guarded(const std::function<void()>& work)
{
    return runCoreStep(this, state_, work);
}

std::string OperationDialog::lastDirectory() const
{
    std::string dir = state_.CurrentDirectory;
    if (state_.IniFile)
        dir = state_.IniFile->ReadString("Files", "Directory", dir);
    return StripTrailingBackslash(dir);
}

std::optional<std::string> OperationDialog::chooseFile(const FileDialogSettings& settings, bool save)
{
    std::string dir = lastDirectory();
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec))
        dir.clear();
    return runSideFileDialog(this, settings, dir, save);
}

void OperationDialog::storeDirectory()
{
    if (!state_.IniFile)
        return;
    try {
        state_.IniFile->WriteString("Files", "Directory", state_.CurrentDirectory);
    } catch (const MarlixError&) {
        // The folder is a convenience; a settings file that cannot be written loses nothing else.
    }
}

}  // namespace marlix::ui
