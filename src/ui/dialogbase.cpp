#include "dialogbase.h"

#include "errorbox.h"
#include "filedialogs.h"
#include "placement.h"
#include "qtext.h"
#include "qtplatform.h"

#include "model/lmkcnst.h"
#include "model/platform.h"
#include "model/text_helpers.h"
#include "shell/settings.h"

#include <QCloseEvent>
#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>

#include <algorithm>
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

OperationDialog::OperationDialog(MarlixState& state, QWidget* mainWindow, std::string windowName, bool freeOnClose)
    : QDialog(mainWindow), state_(state), windowName_(std::move(windowName)), freeOnClose_(freeOnClose)
{
    setObjectName(QString::fromStdString(windowName_));
    setModal(false);
    if (freeOnClose_)
        setAttribute(Qt::WA_DeleteOnClose);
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
    // Not QDialog's: it would reject() again from inside the close.
    e->accept();
}

void OperationDialog::restorePlacement()
{
    restoreWindowPlacement(this, state_.IniFile, windowName_);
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

QLabel* fileNameLabel(const QString& objectName, const QString& text)
{
    auto* l = new QLabel(text);
    l->setObjectName(objectName);
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() * 1.25);
    f.setBold(true);
    l->setFont(f);
    l->setTextFormat(Qt::PlainText);
    return l;
}

QPushButton* button(const QString& objectName, const QString& text, const QString& hint)
{
    auto* b = new QPushButton(text);
    b->setObjectName(objectName);
    b->setAutoDefault(false);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

// ---------------------------------------------------------------------------

CheckList::CheckList(const QString& objectName, QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(objectName);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    header()->setSectionsClickable(false);
    header()->setSectionsMovable(false);
    viewport()->installEventFilter(this);
    connect(this, &QTreeWidget::itemChanged, this, &CheckList::onItemChanged);
}

QTreeWidgetItem* CheckList::addRow(const QStringList& texts, bool on)
{
    auto* item = new QTreeWidgetItem(texts);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren);
    item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    addTopLevelItem(item);
    return item;
}

bool CheckList::ticked(int row) const
{
    return topLevelItem(row)->checkState(0) == Qt::Checked;
}

void CheckList::setTicked(int row, bool on)
{
    topLevelItem(row)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

void CheckList::setAllTicked(bool on)
{
    propagating_ = true;
    const int n = topLevelItemCount();
    for (int i = 0; i < n; ++i) {
        setTicked(i, on);
        if (i % 200 == 199)
            platform().processEvents();
    }
    propagating_ = false;
}

void CheckList::setSelectedTicked(bool on)
{
    propagating_ = true;
    for (QTreeWidgetItem* item : selectedItems())
        item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    propagating_ = false;
}

int CheckList::tickedCount() const
{
    int n = 0;
    for (int i = 0; i < topLevelItemCount(); ++i)
        n += ticked(i) ? 1 : 0;
    return n;
}

QString CheckList::text(int row, int column) const
{
    return topLevelItem(row)->text(column);
}

bool CheckList::isRowSelected(int row) const
{
    return topLevelItem(row)->isSelected();
}

void CheckList::ExchangeItems(int i, int j)
{
    if (i == j)
        return;
    const int lo = std::min(i, j) - 1;
    const int hi = std::max(i, j) - 1;
    // Taken and put back, the items keep their texts, ticks and selections.
    // Selection is the view's, so it is read before the items leave it.
    const bool aSel = topLevelItem(lo)->isSelected();
    const bool bSel = topLevelItem(hi)->isSelected();
    QTreeWidgetItem* b = takeTopLevelItem(hi);
    QTreeWidgetItem* a = takeTopLevelItem(lo);
    insertTopLevelItem(lo, b);
    insertTopLevelItem(hi, a);
    a->setSelected(aSel);
    b->setSelected(bSel);
}

void CheckList::moveSelectedUp()
{
    const int n = topLevelItemCount();
    if (n == 0 || isRowSelected(0))
        return;
    QTreeWidgetItem* current = currentItem();
    for (int p = 1; p < n; ++p)
        if (isRowSelected(p))
            ExchangeItems(p + 1, p);
    if (current)
        setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
}

void CheckList::moveSelectedDown()
{
    const int n = topLevelItemCount();
    if (n == 0 || isRowSelected(n - 1))
        return;
    QTreeWidgetItem* current = currentItem();
    for (int p = n - 2; p >= 0; --p)
        if (isRowSelected(p))
            ExchangeItems(p + 1, p + 2);
    if (current)
        setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
}

void CheckList::sortRows()
{
    QList<QTreeWidgetItem*> items;
    while (topLevelItemCount() > 0) {
        QTreeWidgetItem* item = takeTopLevelItem(0);
        items.append(item);
    }
    std::stable_sort(items.begin(), items.end(), [](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return a->text(0).toUpper().toStdString() < b->text(0).toUpper().toStdString();
    });
    addTopLevelItems(items);
}

void CheckList::fitColumns()
{
    for (int c = 0; c < columnCount(); ++c)
        resizeColumnToContents(c);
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
            const int box = style()->pixelMetric(QStyle::PM_IndicatorWidth) + 8;
            if (me->position().x() < r.left() + box) {
                const bool on = item->checkState(0) != Qt::Checked;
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
    shiftOrCtrl_ = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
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
    propagate(item);
}

void CheckList::propagate(QTreeWidgetItem* from)
{
    propagating_ = true;
    const Qt::CheckState state = from->checkState(0);
    setUpdatesEnabled(false);
    for (QTreeWidgetItem* item : selectedItems())
        item->setCheckState(0, state);
    setUpdatesEnabled(true);
    propagating_ = false;
}

}  // namespace marlix::ui
