// "Append files": the files of a directory ticked, ordered and joined, with the group files beside.

#include "dialogbase.h"
#include "operation_dialogs.h"
#include "widgets.h"
#include "qtext.h"
#include "checklist.h"
#include "help.h"
#include "model/file_names.h"
#include "model/lmkcnst.h"
#include "model/platform.h"
#include "operations/appendFiles.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace marlix::ui {

namespace {

// Shared by both group buttons, so a change here affects the Group N and the Group ID choice
// alike.
constexpr FileDialogSettings GroupFileDialog{"QMX files (*.QMX)|*.QMX", "QMX", "QMX output file", ""};

// The choices live in two places. The group file names go straight into options_ as they are
// chosen, while the order and ticks of the files live in the list widget until options() merges
// the two. Code that needs the present state should therefore call options() and not read
// options_.entries.
class TAppendFilesF : public OperationDialog, public OptionsDialog<ops::AppendFilesOptions> {
public:
    TAppendFilesF(MarlixState& state, QWidget* mainWindow) : OperationDialog(state, mainWindow, {"AppendFilesF", AppendTopic})
    {
        CheckListBox = new CheckList("CheckListBox");
        CheckListBox->setHeaderHidden(true);
        CheckListBox->setColumnCount(1);
        CheckListBox->setToolTip("Check to include, enlarge window to see more");

        auto* actions = new QGroupBox("Actions");
        MoveUpBtn = button("MoveUpBtn", "Up", "Move file up");
        MoveDownBtn = button("MoveDownBtn", "Dn", "Move file down");
        ExcludeBtn = button("ExcludeBtn", "Exclude", "Do not include file");
        IncludeBtn = button("IncludeBtn", "Include", "Undo exclude file");
        ExcludeAllBtn = button("ExcludeAllBtn", "Exc. All", "Exclude all files");
        IncludeAllBtn = button("IncludeAllBtn", "Inc. All", "Include all files");
        SortBtn = button("SortBtn", "Sort", "");
        CreateBtn = button("CreateBtn", "Create", "Create file and close this window.");
        CreateBtn->setDefault(true);
        CancelBtn = button("CancelBtn", "Cancel", "Close this window without creating LMK file");
        auto* grid = new QGridLayout(actions);
        grid->addWidget(MoveUpBtn, 0, 0);
        grid->addWidget(MoveDownBtn, 0, 1);
        grid->addWidget(ExcludeBtn, 1, 0);
        grid->addWidget(IncludeBtn, 1, 1);
        grid->addWidget(ExcludeAllBtn, 2, 0);
        grid->addWidget(IncludeAllBtn, 2, 1);
        grid->addWidget(SortBtn, 3, 0, 1, 2);
        // Row 4 holds no widget; its minimum height leaves a gap between the buttons that arrange
        // the list and those that end the dialog.
        grid->setRowMinimumHeight(4, 6);
        grid->addWidget(CreateBtn, 5, 0, 1, 2);
        grid->addWidget(CancelBtn, 6, 0, 1, 2);

        auto* save = new QGroupBox("Save");
        GroupNbtn = button("GroupNbtn", "Group N ...", "Save list of sample sizes");
        GroupIDbtn = button("GroupIDbtn", "Group ID ...", "Save file with group ID codes");
        auto* saveLayout = new QVBoxLayout(save);
        saveLayout->addWidget(GroupNbtn);
        saveLayout->addWidget(GroupIDbtn);

        auto* right = new QVBoxLayout;
        right->addWidget(actions);
        right->addWidget(save);
        right->addStretch(1);
        auto* top = new QHBoxLayout;
        top->addWidget(CheckListBox, 1);
        top->addLayout(right);

        FNlabel = fileNameLabel("FNlabel", "---");
        GroupIDFnLab = new QLabel("No group ID file");
        GroupIDFnLab->setObjectName("GroupIDFnLab");
        GroupNFNlab = new QLabel("No group N file");
        GroupNFNlab->setObjectName("GroupNFNlab");
        auto* labels = new QGridLayout;
        labels->addWidget(new QLabel("File to be created:"), 0, 0);
        labels->addWidget(FNlabel, 0, 1);
        labels->addWidget(GroupNFNlab, 1, 0, 1, 2);
        labels->addWidget(GroupIDFnLab, 2, 0, 1, 2);
        labels->setColumnStretch(1, 1);

        auto* outer = new QVBoxLayout(this);
        outer->addLayout(top, 1);
        outer->addLayout(labels);
        setMinimumSize(330, 300);

        connect(MoveUpBtn, &QPushButton::clicked, this, [this] { CheckListBox->moveSelectedUp(); });
        connect(MoveDownBtn, &QPushButton::clicked, this, [this] { CheckListBox->moveSelectedDown(); });
        // Exclude and Include act on the selected rows, the two "All" buttons on the whole list.
        // Excluding a file changes its tick and does not remove its row.
        connect(ExcludeBtn, &QPushButton::clicked, this, [this] { CheckListBox->setSelectedTicked(false); });
        connect(IncludeBtn, &QPushButton::clicked, this, [this] { CheckListBox->setSelectedTicked(true); });
        connect(ExcludeAllBtn, &QPushButton::clicked, this, [this] { CheckListBox->setAllTicked(false); });
        connect(IncludeAllBtn, &QPushButton::clicked, this, [this] { CheckListBox->setAllTicked(true); });
        connect(SortBtn, &QPushButton::clicked, this, [this] { CheckListBox->sortRows(); });
        connect(GroupNbtn, &QPushButton::clicked, this, [this] { GroupNbtnClick(); });
        connect(GroupIDbtn, &QPushButton::clicked, this, [this] { GroupIDbtnClick(); });
        connect(CreateBtn, &QPushButton::clicked, this, [this] { CreateBtnClick(); });
        connect(CancelBtn, &QPushButton::clicked, this, &QDialog::close);

        resize(420, 400);
        // The result is kept for later because the list has no rows yet, and widenToShowRows()
        // below needs them to find a width. A restored placement is left as the user had it.
        const bool placed = restorePlacement();
        // Must come before FreshenDisplay(), which fills the list from the entries found here.
        options_ = ops::OpenAppendFiles(state_.context(), state_.files());
        FreshenDisplay();
        if (!placed)
            widenToShowRows(*CheckListBox);
    }

    // Carries the state and options_ over to the window: the title names the directory and the
    // output's extension in upper case, and the list is filled from options_.entries. Calling it
    // after the user has changed the list would show the stored entries again, unless options()
    // was saved to options_ first.
    void FreshenDisplay()
    {
        const QString ext = fromFileName(UpperExtension(state_.OutputFileName));
        setWindowTitle(fromFileName(ops::EntriesDirectory(state_.files())) + ' ' + ext + " files");
        showEntries(*CheckListBox, options_.entries);
        FNlabel->setText(fileBaseName(state_.OutputFileName));
    }

    // A cancelled choice drops the earlier one too, so that the label never
    // says "No group N file" while one would be written.
    void GroupNbtnClick()
    {
        // The label and the stored name are reset together, before the dialog opens, so the early
        // return on a cancelled choice leaves them in agreement.
        GroupNFNlab->setText("No group N file");
        options_.groupNFile.clear();
        const auto name = runSideFileDialog(this, GroupFileDialog, lastDirectory(), true);
        if (!name)
            return;
        ops::ChooseGroupNFile(state_.context(), options_, *name);
        // Set only after ChooseGroupNFile has returned, so an exception from it leaves the label
        // at "No group N file".
        GroupNFNlab->setText("Group N = " + fileBaseName(*name));
    }

    // Works like GroupNbtnClick but on its own option and label, so cancelling here leaves a
    // chosen group N file alone, and the reverse.
    void GroupIDbtnClick()
    {
        GroupIDFnLab->setText("No group ID file");
        options_.groupIDFile.clear();
        const auto name = runSideFileDialog(this, GroupFileDialog, lastDirectory(), true);
        if (!name)
            return;
        ops::ChooseGroupIDFile(state_.context(), options_, *name);
        GroupIDFnLab->setText("Group ID = " + fileBaseName(*name));
    }

    ops::AppendFilesOptions options() const override
    {
        // Starts from a copy to carry over the group file names and whatever else opening set,
        // then replaces just the entries with the list's rows. options_ itself stays unchanged.
        ops::AppendFilesOptions options = options_;
        options.entries = entriesOf(*CheckListBox);
        return options;
    }

    void CreateBtnClick()
    {
        // Stores the merged choices first, so that CreateAppendFiles sees the present order and
        // ticks. If it fails, the window stays open with the list and group files as they were,
        // and Create can be pressed again.
        options_ = options();
        if (guarded([&] { ops::CreateAppendFiles(state_.context(), state_.files(), options_); }))
            close();
    }

private:
    // Filled by OpenAppendFiles; its entries lag behind the list widget from the user's first
    // change until Create is pressed.
    ops::AppendFilesOptions options_;
    CheckList* CheckListBox;
    QPushButton *MoveUpBtn, *MoveDownBtn, *ExcludeBtn, *IncludeBtn, *ExcludeAllBtn, *IncludeAllBtn, *SortBtn,
        *CreateBtn, *CancelBtn, *GroupNbtn, *GroupIDbtn;
    QLabel *FNlabel, *GroupIDFnLab, *GroupNFNlab;
};

}  // namespace

// The files of the directory are already listed when this returns, since the constructor does the
// opening.
QWidget* createAppendFilesDialog(MarlixState& state, QWidget* mainWindow)
{
    return new TAppendFilesF(state, mainWindow);
}

}  // namespace marlix::ui
