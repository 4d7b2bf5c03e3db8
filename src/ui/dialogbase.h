#pragma once
// What the operation dialogs share: placement kept in the settings, errors
// shown in the application's error box, the busy guard around the core's
// work, and the ticked lists with their row commands.

#include "shell/dispatch.h"
#include "shell/marlix_globals.h"

#include <QDialog>
#include <QTreeWidget>

#include <functional>
#include <optional>
#include <string>

class QLabel;
class QPushButton;

namespace marlix::ui {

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

/// A modeless operation dialog. Closing it saves its placement and, unless
/// it is only hidden (`freeOnClose` false), releases what it holds and frees it.
class OperationDialog : public QDialog {
    Q_OBJECT
public:
    OperationDialog(MarlixState& state, QWidget* mainWindow, std::string windowName, bool freeOnClose = true);

    /// Escape and the Cancel buttons close like the window's close box.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;
    /// Called once when the dialog closes for good.
    virtual void released() {}
    /// Puts the window where it was last closed (after its layout is set).
    void restorePlacement();
    /// Runs the core's work; a MarlixError goes to the error box. False on error
    /// or when another operation is running.
    bool guarded(const std::function<void()>& work);
    /// The directory the side-file dialogs start in: the one last used.
    std::string lastDirectory() const;

    MarlixState& state_;

private:
    std::string windowName_;
    bool freeOnClose_;
    bool closed_ = false;
};

/// A label showing a file name in a larger face.
QLabel* fileNameLabel(const QString& objectName, const QString& text);
QPushButton* button(const QString& objectName, const QString& text, const QString& hint);

/// A list of ticked rows: several rows selectable, nothing editable, moves that
/// keep tick and selection, and a tick given to every selected row when it is
/// changed with Shift or Ctrl held.
class CheckList : public QTreeWidget {
    Q_OBJECT
public:
    explicit CheckList(const QString& objectName, QWidget* parent = nullptr);

    QTreeWidgetItem* addRow(const QStringList& texts, bool ticked = true);
    bool ticked(int row) const;
    void setTicked(int row, bool on);
    void setAllTicked(bool on);
    /// Ticks or unticks the selected rows.
    void setSelectedTicked(bool on);
    int tickedCount() const;
    QString text(int row, int column = 0) const;
    bool isRowSelected(int row) const;

    /// Swaps rows i and j (1-based) with their texts, ticks and selections.
    void ExchangeItems(int i, int j);
    /// A selected block moves one place; nothing moves when it touches the end.
    void moveSelectedUp();
    void moveSelectedDown();
    /// Sorts by the first column, case ignored (ordinal on the upper-cased texts).
    void sortRows();
    void fitColumns();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    void onItemChanged(QTreeWidgetItem* item, int column);
    void propagate(QTreeWidgetItem* from);

    bool shiftOrCtrl_ = false;
    bool propagating_ = false;
};

}  // namespace marlix::ui
