// "Build LMK file": the images of a directory ticked and ordered into a new LMK file.

#include "dialogbase.h"
#include "operation_dialogs.h"
#include "widgets.h"
#include "qtext.h"
#include "checklist.h"
#include "help.h"
#include "model/file_names.h"
#include "model/lmkcnst.h"
#include "model/platform.h"
#include "operations/buildLMKfile.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace marlix::ui {

namespace {

// The list widget itself is the working copy: the constructor fills it from the opened entries,
// the buttons reorder and tick its rows, and options() reads it back when Create is pressed.
class TbuildLMKfileF : public OperationDialog, public OptionsDialog<ops::BuildLmkFileOptions> {
public:
    TbuildLMKfileF(MarlixState& state, QWidget* mainWindow) : OperationDialog(state, mainWindow, {"buildLMKfileF", BuildLmkTopic})
    {
        // With this flag the window stays on top of its parent, so the list is not lost behind the
        // main window.
        setWindowFlag(Qt::Tool);
        ListView = new CheckList("ListView");
        ListView->setHeaderHidden(true);
        ListView->setColumnCount(1);
        // A stretched last section would be forced to the width of the viewport; with it off, the
        // only column keeps the width that fitColumn() sets and can grow past the edge.
        ListView->header()->setStretchLastSection(false);
        ListView->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        ListView->setToolTip("Check selected, enlarge winow to see more.");

        auto* actions = new QGroupBox("Actions");
        MoveUpBtn = button("MoveUpBtn", "Up", "Move item up");
        MoveDownBtn = button("MoveDownBtn", "Dn", "Move item down");
        SelectNoneBtn = button("SelectNoneBtn", "Exclude all", "Remove selection from all file names");
        SelectAllBtn = button("SelectAllBtn", "Include all", "Select all files in list");
        SortBtn = button("SortBtn", "Sort", "");
        IncludePathCB = new QCheckBox("Include path?");
        IncludePathCB->setObjectName("IncludePathCB");
        IncludePathCB->setToolTip("Include full path to\nimage file in LMK file?");
        CreateBtn = button("CreateBtn", "Create", "Create LMK file and close this window.");
        CreateBtn->setDefault(true);
        CancelBtn = button("CancelBtn", "Cancel", "Close this window without creating LMK file");
        auto* grid = new QGridLayout(actions);
        grid->addWidget(MoveUpBtn, 0, 0);
        grid->addWidget(MoveDownBtn, 0, 1);
        grid->addWidget(SelectNoneBtn, 1, 0, 1, 2);
        grid->addWidget(SelectAllBtn, 2, 0, 1, 2);
        grid->addWidget(SortBtn, 3, 0, 1, 2);
        grid->addWidget(IncludePathCB, 4, 0, 1, 2);
        // Row 5 holds no widget; its minimum height makes the gap that sets Create and Cancel
        // apart.
        grid->setRowMinimumHeight(5, 8);
        grid->addWidget(CreateBtn, 6, 0, 1, 2);
        grid->addWidget(CancelBtn, 7, 0, 1, 2);

        auto* fileLabel = new QLabel("File to be created:");
        FNlabel = fileNameLabel("FNlabel", "---");
        auto* right = new QVBoxLayout;
        right->addWidget(actions);
        right->addStretch(1);
        right->addWidget(fileLabel);
        right->addWidget(FNlabel);
        auto* top = new QHBoxLayout(this);
        top->addWidget(ListView, 1);
        top->addLayout(right);

        // The click takes the focus to the button, so it is handed back to let the keyboard work
        // on the moved rows.
        connect(MoveUpBtn, &QPushButton::clicked, this, [this] { ListView->moveSelectedUp(); ListView->setFocus(); });
        connect(MoveDownBtn, &QPushButton::clicked, this, [this] { ListView->moveSelectedDown(); ListView->setFocus(); });
        connect(SelectAllBtn, &QPushButton::clicked, this, [this] { ListView->setAllTicked(true); });
        // Changing the ticks leaves the selection alone, so it is cleared in a step of its own.
        // Include all keeps it.
        connect(SelectNoneBtn, &QPushButton::clicked, this, [this] {
            ListView->setAllTicked(false);
            ListView->clearSelection();
        });
        connect(SortBtn, &QPushButton::clicked, this, [this] { ListView->sortRows(); });
        connect(CreateBtn, &QPushButton::clicked, this, [this] { CreateBtnClick(); });
        connect(CancelBtn, &QPushButton::clicked, this, &QDialog::close);

        // The default size is set first so that a stored placement can replace it; the result
        // decides below whether the window may be widened to its rows.
        resize(420, 360);
        const bool placed = restorePlacement();
        BusyCursorGuard busy(state_.platform());
        const ops::BuildLmkFileOptions opened = ops::OpenBuildLmkFile(state_.context(), state_.files());
        IncludePathCB->setChecked(opened.includePath);
        setWindowTitle(fromFileName(ops::EntriesDirectory(state_.files())) + " image files");
        showEntries(*ListView, opened.entries);
        FNlabel->setText(fileBaseName(state_.OutputFileName));
        // The column width depends on the names, so this must follow showEntries().
        fitColumn();
        if (!placed)
            widenToShowRows(*ListView);
    }

    // Unticked rows are returned too, with their tick off, and the order is that of the rows on
    // screen at the time of the call.
    ops::BuildLmkFileOptions options() const override
    {
        return {entriesOf(*ListView), IncludePathCB->isChecked()};
    }

    // A MarlixError or lack of memory is reported by guarded(), which then returns false; the
    // window stays open with its ticks and order, and Create can be pressed again.
    void CreateBtnClick()
    {
        // The local variable hides the method of the same name, even in its own initializer, hence
        // this->.
        const ops::BuildLmkFileOptions options = this->options();
        if (guarded([&] { ops::CreateBuildLmkFile(state_.context(), state_.files(), options); }))
            close();
    }

protected:
    // The column has a fixed width in pixels and does not follow the window, so it is worked out
    // again on a resize.
    void resizeEvent(QResizeEvent* e) override
    {
        OperationDialog::resizeEvent(e);
        fitColumn();
    }

private:
    // As wide as the list, but never narrower than its widest name with room
    // to spare: the list then scrolls sideways.
    void fitColumn()
    {
        const QFontMetrics fm(ListView->font());
        // Stays 0 for an empty list, and the column then simply follows the viewport.
        int widest = 0;
        for (int i = 0; i < ListView->topLevelItemCount(); ++i)
            widest = std::max(widest, fm.horizontalAdvance(ListView->text(i) + "MMMMM") + 16);
        // With a viewport of 300 and a padded name of 256 the column gets max(292, 256) = 292 and
        // fits; a padded name of 416 gives 416, and the list scrolls.
        ListView->setColumnWidth(0, std::max(ListView->viewport()->width() - 8, widest));
    }

    // Plain pointers, not owned here: the layouts make the widgets children of the dialog or its
    // group box, and Qt deletes them with it.
    CheckList* ListView;
    QPushButton *MoveUpBtn, *MoveDownBtn, *SelectNoneBtn, *SelectAllBtn, *SortBtn, *CreateBtn, *CancelBtn;
    QCheckBox* IncludePathCB;
    QLabel* FNlabel;
};

}  // namespace

// The dialog is returned without being shown. A non-null mainWindow becomes its parent and deletes
// it at the latest when it is itself destroyed.
QWidget* createBuildLmkFileDialog(MarlixState& state, QWidget* mainWindow)
{
    return new TbuildLMKfileF(state, mainWindow);
}

}  // namespace marlix::ui
