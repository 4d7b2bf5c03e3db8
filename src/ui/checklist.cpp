/*
 * Keeps a flat list of rows with check boxes and changes it by a round trip: command() takes a
 * snapshot with rows(), lets the model change it and gives it to showRows(), which writes the
 * differences back to the widget. A tick made with Shift or Ctrl held sets shiftOrCtrl_ in the
 * mouse or key handler and arrives in onItemChanged(), which starts the same round trip for the
 * selection. While the result is written back, propagating_ keeps those changes from starting
 * another. The two functions at the end convert between file entries and rows.
 */
#include "checklist.h"

#include "qtext.h"
#include "qtplatform.h"

#include "model/platform.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>

namespace marlix::ui {

CheckList::CheckList(const QString& objectName, QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(objectName);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The row order belongs to the user; with the view's own sorting on, moved rows would not stay
    // where they were put.
    setSortingEnabled(false);
    header()->setSectionsClickable(false);
    header()->setSectionsMovable(false);
    // Mouse events of a scroll area go to its viewport, so the filter has to sit there to see a
    // press before the view acts on it.
    viewport()->installEventFilter(this);
    connect(this, &QTreeWidget::itemChanged, this, &CheckList::onItemChanged);
}

QTreeWidgetItem* CheckList::addRow(const QStringList& texts, bool on)
{
    auto* item = new QTreeWidgetItem(texts);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren);
    // Set before the item joins the list, so the first tick raises no itemChanged.
    item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    addTopLevelItem(item);
    return item;
}

// Rows count from 0 here, and the row must exist: topLevelItem() gives null outside the list, and
// the result is not checked.
bool CheckList::ticked(int row) const
{
    return topLevelItem(row)->checkState(0) == Qt::Checked;
}

void CheckList::setTicked(int row, bool on)
{
    topLevelItem(row)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

int CheckList::tickedCount() const
{
    return rows().TickedCount();
}

QString CheckList::text(int row, int column) const
{
    return topLevelItem(row)->text(column);
}

bool CheckList::isRowSelected(int row) const
{
    return topLevelItem(row)->isSelected();
}

// The snapshot borrows the item pointers; the widget still owns the items, so a snapshot must not
// outlive them.
TickedRows<CheckRow> CheckList::rows() const
{
    std::vector<CheckRow> rows;
    rows.reserve(static_cast<std::size_t>(topLevelItemCount()));
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = topLevelItem(i);
        rows.push_back({item, item->checkState(0) == Qt::Checked, item->isSelected()});
    }
    return TickedRows<CheckRow>(std::move(rows));
}

void CheckList::showRows(const TickedRows<CheckRow>& rows)
{
    // Setting a tick below raises itemChanged at once; the flag makes onItemChanged() ignore it.
    propagating_ = true;
    // Items are compared by pointer, and the model counts from 1: view row 0 is model row 1. If
    // only ticks changed, the rebuild is skipped.
    bool sameOrder = rows.Count() == topLevelItemCount();
    for (int i = 0; sameOrder && i < rows.Count(); ++i)
        sameOrder = topLevelItem(i) == rows.Row(i + 1).item;
    if (!sameOrder) {
        // Taken and put back, the items keep their texts; the view forgets the
        // selection, the current row and the scroll position, so they are set again.
        QTreeWidgetItem* current = currentItem();
        const int scrolled = verticalScrollBar()->value();
        // takeChildren() releases the items without deleting them, where clear() would destroy the
        // very items that the model points to.
        invisibleRootItem()->takeChildren();
        QList<QTreeWidgetItem*> items;
        for (const CheckRow& row : rows.rows())
            items.append(row.item);
        addTopLevelItems(items);
        for (const CheckRow& row : rows.rows())
            row.item->setSelected(row.selected);
        // NoUpdate makes the item current without touching the selection just restored.
        if (current)
            setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
        verticalScrollBar()->setValue(scrolled);
    }
    int n = 0;
    for (const CheckRow& row : rows.rows()) {
        const Qt::CheckState state = row.ticked ? Qt::Checked : Qt::Unchecked;
        if (row.item->checkState(0) != state)
            row.item->setCheckState(0, state);
        // A long list keeps the window alive while it is ticked.
        if (++n % 200 == 0)
            platform().processEvents();
    }
    propagating_ = false;
}

// rowsChanged is emitted after the rows are shown, even if the command changed nothing.
template <class Command>
void CheckList::command(Command run)
{
    TickedRows<CheckRow> model = rows();
    run(model);
    showRows(model);
    emit rowsChanged();
}

void CheckList::setAllTicked(bool on)
{
    command([on](TickedRows<CheckRow>& model) { model.SetAllTicked(on); });
}

void CheckList::setSelectedTicked(bool on)
{
    command([on](TickedRows<CheckRow>& model) { model.SetSelectedTicked(on); });
}

void CheckList::moveSelectedUp()
{
    command([](TickedRows<CheckRow>& model) { model.MoveUp(); });
}

void CheckList::moveSelectedDown()
{
    command([](TickedRows<CheckRow>& model) { model.MoveDown(); });
}

void CheckList::sortRows()
{
    command([](TickedRows<CheckRow>& model) {
        model.Sort([](const CheckRow& row) { return toFileName(row.item->text(0)); });
    });
}

void CheckList::fitColumns()
{
    for (int c = 0; c < columnCount(); ++c)
        resizeColumnToContents(c);
}

int CheckList::rowsWidth() const
{
    // Room for the vertical scroll bar is counted whether or not it is visible: a frame of 1, a
    // bar of 17 and columns of 30 and 120 give 2 + 17 + 150 = 169.
    int width = 2 * frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    for (int c = 0; c < columnCount(); ++c)
        width += sizeHintForColumn(c);
    return width;
}

bool CheckList::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == viewport() && e->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(e);
        const bool held = me->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
        QTreeWidgetItem* item = itemAt(me->position().toPoint());
        if (held && item && me->button() == Qt::LeftButton) {
            // A Shift or Ctrl click on a check box ticks the selected rows
            // alike and leaves the selection as it is.
            const QRect r = visualItemRect(item);
            // With an indicator 13 pixels wide, a press less than 21 pixels from the row's left
            // edge counts as one on the box.
            const int box = style()->pixelMetric(QStyle::PM_IndicatorWidth) + 8;
            if (me->position().x() < r.left() + box) {
                const bool on = item->checkState(0) != Qt::Checked;
                // setCheckState() calls onItemChanged() before it returns, so the flag is needed
                // just for this call. Returning true then keeps the press from the view, which
                // would change the selection.
                shiftOrCtrl_ = true;
                item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
                shiftOrCtrl_ = false;
                return true;
            }
        }
    }
    if (watched == viewport() && e->type() == QEvent::MouseButtonRelease)
        shiftOrCtrl_ = false;
    return QTreeWidget::eventFilter(watched, e);
}

void CheckList::keyPressEvent(QKeyEvent* e)
{
    // A press of Shift itself does not carry the Shift modifier.
    shiftOrCtrl_ = e->key() == Qt::Key_Shift || e->key() == Qt::Key_Control ||
                   (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) != 0;
    // The base class may toggle the tick during this call, so the flag has to be set before it.
    QTreeWidget::keyPressEvent(e);
}

void CheckList::keyReleaseEvent(QKeyEvent* e)
{
    QTreeWidget::keyReleaseEvent(e);
    shiftOrCtrl_ = false;
}

void CheckList::onItemChanged(QTreeWidgetItem* item, int column)
{
    if (column != 0 || propagating_ || !shiftOrCtrl_)
        return;
    // An item not found gives -1, hence row 0, which the test below turns away.
    const int row = indexOfTopLevelItem(item) + 1;
    if (row < 1)
        return;
    command([row](TickedRows<CheckRow>& model) { model.PropagateTick(row); });
}

void showEntries(CheckList& list, const ops::FileEntries& entries)
{
    list.clear();
    for (const ops::FileEntry& e : entries)
        list.addRow({QStringLiteral(" ") + fromFileName(e.name)}, e.ticked);
}

ops::FileEntries entriesOf(const CheckList& list)
{
    ops::FileEntries entries;
    // trimmed() takes off the blank that showEntries() put before the name.
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        entries.push_back({toFileName(list.text(i).trimmed()), list.ticked(i)});
    return entries;
}

}  // namespace marlix::ui
