#pragma once
// The view of a ticked list: a QTreeWidget whose row commands (moves, ticks
// for all or the selected rows, Shift/Ctrl propagation, sorting) are those of
// the window-free TickedRows; the view reads its rows into the model, runs
// the command there and shows the result.

#include "model/ticked_rows.h"
#include "operations/file_entries.h"

#include <QTreeWidget>

namespace marlix::ui {

/// One row of the view as the model sees it: the item moves with its tick and selection.
struct CheckRow {
    QTreeWidgetItem* item = nullptr;
    bool ticked = true;
    bool selected = false;
};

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

    /// A selected block moves one place; nothing moves when it touches the end.
    void moveSelectedUp();
    void moveSelectedDown();
    /// Sorts by the first column with the one case-blind order (SortCaseBlind).
    void sortRows();
    void fitColumns();
    /// The width that shows every row whole: each column as wide as its
    /// widest cell (check box included), the frame and a vertical scroll bar.
    int rowsWidth() const;

    /// The rows as the model holds them, and the rows shown again after a command.
    TickedRows<CheckRow> rows() const;
    void showRows(const TickedRows<CheckRow>& rows);

signals:
    /// A row command or a propagated tick changed the rows.
    void rowsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    template <class Command>
    void command(Command run);
    void onItemChanged(QTreeWidgetItem* item, int column);

    bool shiftOrCtrl_ = false;
    bool propagating_ = false;
};

/// Shows the file entries (a blank before each name, as the lists show them).
void showEntries(CheckList& list, const ops::FileEntries& entries);
/// The entries as the list shows them, in its order.
ops::FileEntries entriesOf(const CheckList& list);

}  // namespace marlix::ui
