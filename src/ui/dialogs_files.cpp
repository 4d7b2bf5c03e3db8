// The dialogs over whole files: building an LMK file from a directory of
// images, and appending the files of a directory.

#include "dialogbase.h"
#include "dialogs_a.h"
#include "help.h"
#include "qtext.h"

#include "model/lmkcnst.h"
#include "model/platform.h"
#include "model/text_helpers.h"
#include "operations/appendFiles.h"
#include "operations/buildLMKfile.h"
#include "model/file_names.h"

#include <QCheckBox>
#include <QFileInfo>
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

// Builds the dialogs that work on a directory's files: one makes an LMK file from image files, the
// other appends files into one output. Both show the core's entries as ticked rows through
// fillEntries, let the user move, sort and tick them, and turn the rows back into entries with
// collectEntries when Create is pressed. Until then the list alone holds the changed order and
// ticks. The core's work runs inside guarded(), and Create closes the dialog only if it succeeds.
// The append dialog also keeps its options while it is open, because its buttons store the names
// of two side files there.
QString baseName(const std::string& fileName)
{
    return fromFileName(ExtractFileName(fileName));
}

// Replaces all rows with the given entries. Each name gets a leading space in the list, which
// collectEntries strips again, so the two functions have to be changed together.
void fillEntries(CheckList& list, const ops::FileEntries& entries)
{
    list.clear();
    for (const ops::FileEntry& e : entries)
        list.addRow({QStringLiteral(" ") + fromFileName(e.name)}, e.ticked);
}

// Reads the rows back from top to bottom, so moves and sorting show up as the order of the
// entries. Unticked rows are included with their flag off. trimmed() removes the space added by
// fillEntries: " a.jpg" becomes "a.jpg".
ops::FileEntries collectEntries(const CheckList& list)
{
    ops::FileEntries entries;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        entries.push_back({toFileName(list.text(i).trimmed()), list.ticked(i)});
    return entries;
}

// ---------------------------------------------------------------------------

class TbuildLMKfileF : public OperationDialog {
public:
    // Lays out the window, restores its placement, then asks the core for the image files and
    // fills the widgets. The read follows the layout so that an error finds the widgets already
    // parented to the dialog and they are destroyed with it.
    TbuildLMKfileF(MarlixState& state, QWidget* mainWindow) : OperationDialog(state, mainWindow, "buildLMKfileF")
    {
        // Set before the window is first shown, since Qt hides a visible window when its flags
        // change.
        setWindowFlag(Qt::Tool);
        installHelpShortcut(this, BuildLmkTopic);
        ListView = new CheckList("ListView");
        ListView->setHeaderHidden(true);
        ListView->setColumnCount(1);
        // A stretched last section would tie the only column to the width of the view and override
        // what fitColumn sets, so long names could not be scrolled to.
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
        // Row 5 holds no widget; its minimum height sets Create and Cancel apart from the buttons
        // above.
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

        connect(MoveUpBtn, &QPushButton::clicked, this, [this] { ListView->moveSelectedUp(); ListView->setFocus(); });
        connect(MoveDownBtn, &QPushButton::clicked, this, [this] { ListView->moveSelectedDown(); ListView->setFocus(); });
        connect(SelectAllBtn, &QPushButton::clicked, this, [this] { ListView->setAllTicked(true); });
        // Ticks and the highlighted selection are separate things in the list, so both are cleared
        // here.
        connect(SelectNoneBtn, &QPushButton::clicked, this, [this] {
            ListView->setAllTicked(false);
            ListView->clearSelection();
        });
        connect(SortBtn, &QPushButton::clicked, this, [this] { ListView->sortRows(); });
        connect(CreateBtn, &QPushButton::clicked, this, [this] { CreateBtnClick(); });
        connect(CancelBtn, &QPushButton::clicked, this, &QDialog::close);

        resize(420, 360);
        restorePlacement();
        BusyCursorGuard busy(state_.platform());
        // Needed only to fill the widgets. CreateBtnClick builds a new struct from them, so a
        // field added to the options must also get a widget or be carried over in some other way.
        const ops::BuildLmkFileOptions options = ops::OpenBuildLmkFile(state_.context(), state_.files());
        IncludePathCB->setChecked(options.includePath);
        setWindowTitle(fromFileName(ops::EntriesDirectory(state_.files())) + " image files");
        fillEntries(*ListView, options.entries);
        FNlabel->setText(baseName(state_.OutputFileName));
        // Has to follow fillEntries, as the width is measured from the rows.
        fitColumn();
    }

    // Takes the entries and the path choice from the widgets at each click, so after an error the
    // user can change them and try again in the same window.
    void CreateBtnClick()
    {
        ops::BuildLmkFileOptions options;
        options.entries = collectEntries(*ListView);
        options.includePath = IncludePathCB->isChecked();
        if (guarded([&] { ops::CreateBuildLmkFile(state_.context(), state_.files(), options); }))
            close();
    }

protected:
    // The column follows the width of the view, so it is worked out again after each resize.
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
        int widest = 0;
        // Each row is measured with five extra letters M and 16 pixels: a text of 150 pixels, with
        // an M of 12, counts as 150 + 60 + 16 = 226. An empty list leaves 0.
        for (int i = 0; i < ListView->topLevelItemCount(); ++i)
            widest = std::max(widest, fm.horizontalAdvance(ListView->text(i) + "MMMMM") + 16);
        // Takes the larger of the two widths. In a view 300 pixels wide, a widest row of 226 gives
        // a column of 292, while one of 350 gives 350 and the list scrolls.
        ListView->setColumnWidth(0, std::max(ListView->viewport()->width() - 8, widest));
    }

    CheckList* ListView;
    QPushButton* MoveUpBtn;
    QPushButton* MoveDownBtn;
    QPushButton* SelectNoneBtn;
    QPushButton* SelectAllBtn;
    QPushButton* SortBtn;
    QCheckBox* IncludePathCB;
    QPushButton* CreateBtn;
    QPushButton* CancelBtn;
    QLabel* FNlabel;
};

// ---------------------------------------------------------------------------

constexpr FileDialogSettings GroupFileDialog{"QMX files (*.QMX)|*.QMX", "QMX", "QMX output file", ""};

// Lets the user pick and order the files to append and, if wanted, name a file for the group sizes
// and one for the group IDs. The entries are read from the list at Create, but the two names go
// into options_ as soon as they are chosen.
class TAppendFilesF : public OperationDialog {
public:
    TAppendFilesF(MarlixState& state, QWidget* mainWindow) : OperationDialog(state, mainWindow, "AppendFilesF")
    {
        installHelpShortcut(this, AppendTopic);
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
        // Exclude and Include set the ticks of the selected rows, while the two buttons for all
        // files ignore the selection.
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
        restorePlacement();
        // Kept as a member because the group buttons write into it before Create. It must be
        // filled before FreshenDisplay, which builds the list from its entries.
        options_ = ops::OpenAppendFiles(state_.context(), state_.files());
        FreshenDisplay();
    }

    // Sets the title, the list and the output name from state_ and options_. The stored entries
    // take up moves and ticks only at Create, so calling this while the user is editing would put
    // the list back to the older state.
    void FreshenDisplay()
    {
        // The extension in the title comes from the output file's name and not from the listed
        // files.
        const QString ext = fromFileName(UpperExtension(state_.OutputFileName));
        setWindowTitle(fromFileName(ops::EntriesDirectory(state_.files())) + ' ' + ext + " files");
        fillEntries(*CheckListBox, options_.entries);
        FNlabel->setText(baseName(state_.OutputFileName));
    }

    // A cancelled choice drops the earlier one too, so that the label never
    // says "No group N file" while one would be written.
    void GroupNbtnClick()
    {
        GroupNFNlab->setText("No group N file");
        options_.groupNFile.clear();
        // The last argument asks for a save dialog, as the chosen file is one to be written. An
        // empty result means that the user cancelled.
        const auto name = runSideFileDialog(this, GroupFileDialog, lastDirectory(), true);
        if (!name)
            return;
        // The label is changed after this call, so it shows the new name only when the core has
        // taken it without an error.
        ops::ChooseGroupNFile(state_.context(), options_, *name);
        GroupNFNlab->setText("Group N = " + baseName(*name));
    }

    // Works like GroupNbtnClick on the other side file. The two choices do not affect each other,
    // so one, both or neither may be set when Create is pressed.
    void GroupIDbtnClick()
    {
        GroupIDFnLab->setText("No group ID file");
        options_.groupIDFile.clear();
        const auto name = runSideFileDialog(this, GroupFileDialog, lastDirectory(), true);
        if (!name)
            return;
        ops::ChooseGroupIDFile(state_.context(), options_, *name);
        GroupIDFnLab->setText("Group ID = " + baseName(*name));
    }

    // Replaces the stored entries with the rows as they stand and keeps the group file names
    // chosen before. After an error options_ stays, so those names need not be chosen again.
    void CreateBtnClick()
    {
        options_.entries = collectEntries(*CheckListBox);
        if (guarded([&] { ops::CreateAppendFiles(state_.context(), state_.files(), options_); }))
            close();
    }

private:
    // Filled by the constructor and kept until the dialog is gone. The group file names live here,
    // with the labels only showing them; an empty name stands for no file.
    ops::AppendFilesOptions options_;
    CheckList* CheckListBox;
    QPushButton* MoveUpBtn;
    QPushButton* MoveDownBtn;
    QPushButton* ExcludeBtn;
    QPushButton* IncludeBtn;
    QPushButton* ExcludeAllBtn;
    QPushButton* IncludeAllBtn;
    QPushButton* SortBtn;
    QPushButton* CreateBtn;
    QPushButton* CancelBtn;
    QPushButton* GroupNbtn;
    QPushButton* GroupIDbtn;
    QLabel* FNlabel;
    QLabel* GroupIDFnLab;
    QLabel* GroupNFNlab;
};

}  // namespace

// The constructor lists the image files, so an error in that step comes out of this call in place
// of a dialog.
QWidget* createBuildLmkFileDialog(MarlixState& state, QWidget* mainWindow)
{
    return new TbuildLMKfileF(state, mainWindow);
}

// The entries are read before this returns, so the caller receives a dialog whose list is already
// filled.
QWidget* createAppendFilesDialog(MarlixState& state, QWidget* mainWindow)
{
    return new TAppendFilesF(state, mainWindow);
}

}  // namespace marlix::ui
