// The dialogs over the specimens of one file: adding a variable, deleting or
// reordering specimens, converting the file, and computing areas.

#include "dialogbase.h"
#include "dialogs_a.h"
#include "help.h"
#include "qtext.h"

#include "model/lmkcnst.h"
#include "model/platform.h"
#include "model/specimen.h"
#include "operations/AddVariable.h"
#include "operations/ComputerAreau.h"
#include "operations/ConvertLmkFileu.h"
#include "operations/deleteSpecimens.h"
#include "model/file_names.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace marlix::ui {

namespace {

// Builds the dialogs that act on the specimens of one file. Each gathers the user's choices in its
// widgets, copies them into an options struct when Create is pressed, and runs the matching core
// operation inside guarded(). The dialogs for deleting, converting and computing areas read their
// input in the constructor and hold it in data_ until the work is done or the dialog closes. Their
// constructors lay out the widgets first, restore the placement next and read the input after
// that, so the labels and lists exist before they are filled. Names and directories of the files
// come from the shared state_.
QString baseName(const std::string& fileName)
{
    return fromFileName(ExtractFileName(fileName));
}

// Returns a label that has no parent yet; the layout it is added to hands it over to the widget
// that the layout belongs to.
QLabel* label(const QString& objectName, const QString& text)
{
    auto* l = new QLabel(text);
    l->setObjectName(objectName);
    // By default Qt guesses the format from the text, so a file name that looks like markup would
    // be rendered as markup instead of shown as it stands.
    l->setTextFormat(Qt::PlainText);
    return l;
}

/// A radio group: a captioned box of choices, the first one chosen.
QGroupBox* radioGroup(const QString& objectName, const QString& caption, const QStringList& items)
{
    auto* box = new QGroupBox(caption);
    box->setObjectName(objectName);
    auto* layout = new QVBoxLayout(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* rb = new QRadioButton(items[i]);
        // The names follow the order of the items: NumDimsGroup gives NumDimsGroup_0 and
        // NumDimsGroup_1. radioIndex and setRadioIndex count positions and do not look at these
        // names.
        rb->setObjectName(QStringLiteral("%1_%2").arg(objectName).arg(i));
        // The first button starts checked so that radioIndex finds a choice from the beginning.
        // The buttons end up with the box as their common parent, which is what makes Qt uncheck
        // one when another is chosen.
        rb->setChecked(i == 0);
        layout->addWidget(rb);
    }
    return box;
}

// Finds the checked button by its place among the box's child buttons, the order in which
// radioGroup added them: with "ID field" checked in the label group the result is 1. Gives -1 when
// no button is checked.
int radioIndex(const QGroupBox* box)
{
    const auto buttons = box->findChildren<QRadioButton*>();
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons[i]->isChecked())
            return i;
    return -1;
}

// Checks the button at `index` and leaves it to Qt's exclusive radio buttons to uncheck the other.
// An index outside the group, such as the -1 that radioIndex can give, changes nothing.
void setRadioIndex(QGroupBox* box, int index)
{
    const auto buttons = box->findChildren<QRadioButton*>();
    if (index >= 0 && index < buttons.size())
        buttons[index]->setChecked(true);
}

// ---------------------------------------------------------------------------

class TAddVariableF : public OperationDialog {
public:
    TAddVariableF(MarlixState& state, QWidget* mainWindow)
        : OperationDialog(state, mainWindow, "AddVariableF", /*freeOnClose=*/false)
    {
        setWindowTitle("Add variable");
        VariableEdit = new QLineEdit;
        VariableEdit->setObjectName("VariableEdit");
        VariableEdit->setToolTip("Name to give a new variable field");
        ValueEdit = new QLineEdit;
        ValueEdit->setObjectName("ValueEdit");
        ValueEdit->setToolTip("Value for variable field");
        auto* form = new QFormLayout;
        form->addRow("Variable keyword:", VariableEdit);
        form->addRow("Value", ValueEdit);

        auto* actions = new QGroupBox("Actions");
        CreateBtn = button("CreateBtn", "Create", "Close this window and save changes");
        // The default button answers the Enter key, so the form can be sent from either edit box.
        CreateBtn->setDefault(true);
        CancelBtn = button("CancelBtn", "Cancel", "Close this window and make no changes");
        auto* buttons = new QHBoxLayout(actions);
        buttons->addWidget(CreateBtn);
        buttons->addWidget(CancelBtn);

        auto* outer = new QVBoxLayout(this);
        outer->addLayout(form);
        outer->addWidget(actions);
        // Holds the window at the size its contents ask for, so the user cannot resize it; the
        // minimum width set below is what gives the form its room.
        outer->setSizeConstraint(QLayout::SetFixedSize);
        VariableEdit->setMinimumWidth(200);

        connect(CreateBtn, &QPushButton::clicked, this, [this] { CreateBtnClick(); });
        connect(CancelBtn, &QPushButton::clicked, this, &QDialog::close);
        // The window has not been laid out yet, so its expected size comes from sizeHint(). With
        // the main window's centre at (500, 400) and a hint of 240 by 120, the top left corner
        // goes to (380, 340).
        if (!restorePlacementApplied() && mainWindow)
            move(mainWindow->geometry().center() - QPoint(sizeHint().width() / 2, sizeHint().height() / 2));
    }

    // Copies the two texts into an options struct, runs the core on it and closes the dialog on
    // success. After an error the dialog stays open with its texts, ready for another try.
    void CreateBtnClick()
    {
        ops::AddVariableOptions options{toFileName(VariableEdit->text()), toFileName(ValueEdit->text())};
        // The struct is captured by reference and must not be const, because the trimmed texts
        // come back through it. They are copied to the boxes after an error too, so the user sees
        // what was checked.
        const bool ok = guarded([&] { ops::RunAddVariable(state_.context(), state_.files(), options); });
        // The core trims both texts before it checks them; the boxes show them so.
        VariableEdit->setText(fromFileName(options.name));
        ValueEdit->setText(fromFileName(options.value));
        if (ok)
            close();
    }

private:
    // Compares the geometry before and after restorePlacement to tell whether that call moved or
    // resized the window. The constructor centres the dialog over the main window only when
    // nothing changed.
    bool restorePlacementApplied()
    {
        const QRect before = geometry();
        restorePlacement();
        return geometry() != before;
    }

    QLineEdit* VariableEdit;
    QLineEdit* ValueEdit;
    QPushButton* CreateBtn;
    QPushButton* CancelBtn;
};

// ---------------------------------------------------------------------------

class TDeleteSpecimensF : public OperationDialog {
public:
    // Builds the list and the panels, sets the placement, then reads the specimens and adds their
    // rows. The read can leave the constructor with an error, and by then the widgets are parented
    // to the dialog, so they are destroyed along with it.
    TDeleteSpecimensF(MarlixState& state, QWidget* mainWindow)
        : OperationDialog(state, mainWindow, "DeleteSpecimensF")
    {
        setWindowTitle("Delete specimens");
        installHelpShortcut(this, DeleteSpecimensTopic);
        ListView = new CheckList("ListView");
        ListView->setColumnCount(3);
        ListView->setHeaderLabels({"#", "ID", "Image name"});
        ListView->setToolTip("Check selected, enlarge winow to see more.");

        ButtonPanel = new QGroupBox("Actions");
        ButtonPanel->setObjectName("ButtonPanel");
        MoveUpBtn = button("MoveUpBtn", "Move up", "Move specimen up");
        MoveDownBtn = button("MoveDownBtn", "Move down", "Move specimen down");
        ExcludeAllBtn = button("ExcludeAllBtn", "Exclude all", "Exclude all from list");
        IncludeAllBtn = button("IncludeAllBtn", "Include all", "Include all in list");
        CreateBtn = button("CreateBtn", "Create", "Create LMK file and close this window.");
        CreateBtn->setDefault(true);
        CancelBtn = button("CancelBtn", "Cancel", "Close this window without creating LMK file");
        auto* grid = new QGridLayout(ButtonPanel);
        grid->addWidget(MoveUpBtn, 0, 0);
        grid->addWidget(MoveDownBtn, 0, 1);
        grid->addWidget(ExcludeAllBtn, 1, 0);
        grid->addWidget(IncludeAllBtn, 1, 1);
        grid->addWidget(CreateBtn, 2, 0);
        grid->addWidget(CancelBtn, 2, 1);

        KeepDelete_panel = new QGroupBox("Keep/delete file");
        KeepDelete_panel->setObjectName("KeepDelete_panel");
        LoadBtn = button("LoadBtn", "Load ...", "Name of file with keep & delete codes");
        FileLabel = label("FileLabel", "File:");
        FileLabel->setMinimumWidth(60);
        auto* kd = new QVBoxLayout(KeepDelete_panel);
        kd->addWidget(LoadBtn);
        kd->addWidget(FileLabel);

        DispPanel = new QWidget;
        DispPanel->setObjectName("DispPanel");
        FileToCreateLab = label("Label1", "File to be created:");
        FNlabel = fileNameLabel("FNlabel", "---");
        nLab = label("nLab", "n=");
        pLab = label("pLab", "p =");
        auto* disp = new QVBoxLayout(DispPanel);
        disp->setContentsMargins(4, 0, 0, 0);
        disp->addWidget(FileToCreateLab);
        disp->addWidget(FNlabel);
        disp->addWidget(nLab);
        disp->addWidget(pLab);

        auto* right = new QVBoxLayout;
        right->setSpacing(4);
        right->addWidget(ButtonPanel);
        right->addWidget(KeepDelete_panel);
        right->addWidget(DispPanel);
        right->addStretch(1);
        auto* top = new QHBoxLayout(this);
        top->addWidget(ListView, 1);
        top->addLayout(right);

        // A move changes the order in which collect() returns the rows, and so the order handed to
        // the core. The flag is set on each click, whether or not a row moved, and makes
        // LoadBtnClick refuse a keep/delete file from then on.
        connect(MoveUpBtn, &QPushButton::clicked, this, [this] {
            ListView->moveSelectedUp();
            OrderChanged = true;
            ListView->setFocus();
        });
        connect(MoveDownBtn, &QPushButton::clicked, this, [this] {
            ListView->moveSelectedDown();
            OrderChanged = true;
            ListView->setFocus();
        });
        // With all rows unticked the count is known to be 0, so the label is written without
        // counting.
        connect(ExcludeAllBtn, &QPushButton::clicked, this, [this] {
            BusyCursorGuard busy(state_.platform());
            ListView->setAllTicked(false);
            nLab->setText("n = 0");
        });
        // With all rows ticked the count equals the number of rows: a list of 25 rows shows "n =
        // 25".
        connect(IncludeAllBtn, &QPushButton::clicked, this, [this] {
            BusyCursorGuard busy(state_.platform());
            ListView->setAllTicked(true);
            nLab->setText(QStringLiteral("n = %1").arg(ListView->topLevelItemCount()));
        });
        connect(LoadBtn, &QPushButton::clicked, this, [this] { LoadBtnClick(); });
        connect(CreateBtn, &QPushButton::clicked, this, [this] { CreateBtnClick(); });
        connect(CancelBtn, &QPushButton::clicked, this, &QDialog::close);

        resize(480, 418);
        // This relies on the resize above: rect() is then 480 by 418 and its centre (239, 208). A
        // main window centred at (800, 500) puts the dialog's corner at (561, 292).
        if (mainWindow)
            move(mainWindow->geometry().center() - rect().center());
        // Comes after the default size and position, so that a saved placement wins over them and
        // they count only when none was saved.
        restorePlacement();

        BusyCursorGuard busy(state_.platform());
        ops::OpenedSpecimens opened = ops::OpenDeleteSpecimens(state_.context(), state_.files());
        // Both names refer into `opened`. Moving opened.data into data_ further down hands over
        // only the pointer, so the specimens themselves stay where they are.
        const ops::DeleteSpecimensOptions& rows = opened.options;
        const TdataList& data = *opened.data;
        const std::vector<ops::SpecimenRowTexts> texts = ops::SpecimenRowsTexts(data);
        FNlabel->setText(baseName(state_.OutputFileName));
        nLab->setText(QStringLiteral("n = %1").arg(data.Count()));
        // An empty file has no first specimen to take the count from.
        pLab->setText(QStringLiteral("p = %1").arg(data.empty() ? 0 : data.Items(0).nLM()));
        // Repainting is off while the rows are added, so a long list is not redrawn for each one.
        // It has to be turned on again, or the list would stay blank.
        ListView->setUpdatesEnabled(false);
        // The texts are read with the index of the row, so both vectors must have the same length
        // and order.
        for (std::size_t i = 0; i < rows.rows.size(); ++i)
            ListView->addRow({fromFileName(texts[i].caption), toQString(texts[i].id), toQString(texts[i].imageName)},
                             rows.rows[i].ticked);
        ListView->setUpdatesEnabled(true);
        ListView->fitColumns();
        data_ = std::move(opened.data);
        // The rows now stand in the order the core gave them, the state in which LoadBtnClick
        // accepts a file.
        OrderChanged = false;
    }

    // Asks for a keep/delete file, reads its flags, applies them to a copy of the rows and only
    // then updates the ticks and the count. A refused, cancelled or failed load therefore leaves
    // the ticks as they were.
    void LoadBtnClick()
    {
        if (OrderChanged) {
            state_.platform().showError("Cannot load file after list reordered.");
            return;
        }
        const auto name = runSideFileDialog(
            this, {"QMX files (*.QMX)|*.QMX", "QMX", "Load keep/delete file", ""}, lastDirectory(), false);
        if (!name)
            return;
        // Tells the reader how many rows the flags are for, and later bounds the loop that writes
        // the ticks back. collect() makes options.rows just as long, as it adds one entry for each
        // row.
        const int n = ListView->topLevelItemCount();
        std::vector<bool> keep;
        // The whole name is kept as a property because the visible text may be cut;
        // setElidedFileLabel starts again from it whenever the width changes.
        FileLabel->setProperty("fullText", fromFileName(ExtractFileName(*name)));
        setElidedFileLabel();
        // The flags are filled inside the lambda, so they may be used only after guarded() has
        // returned true.
        if (!guarded([&] { keep = ops::ReadKeepDeleteFile(state_.context(), *name, n); }))
            return;
        ops::DeleteSpecimensOptions options = collect();
        // Changes the ticks inside `options` and returns the number kept, which goes to the label
        // without another count. The list itself is not touched until the loop below.
        const int kept = ops::ApplyKeepFlags(options, keep);
        for (int r = 0; r < n; ++r)
            ListView->setTicked(r, options.rows[static_cast<std::size_t>(r)].ticked);
        nLab->setText(QStringLiteral("n = %1").arg(kept));
    }

    // Runs the core with the rows as they now stand and closes on success. After an error data_ is
    // still there, so the user can change the ticks and press Create again without a new read;
    // once data_ is gone, a further click does nothing.
    void CreateBtnClick()
    {
        if (!data_)
            return;
        const ops::DeleteSpecimensOptions options = collect();
        bool ok = guarded([&] {
            // The directory follows the output file's name and is set before context() is called,
            // so the context is made from the updated state.
            state_.OutputDirectory = ExtractFileDir(state_.OutputFileName);
            ops::CreateDeleteSpecimens(state_.context(), state_.files(), *data_, options);
        });
        if (ok) {
            // Frees the specimens once they are written; if close() then leads to released(), the
            // reset there finds an empty pointer and does nothing.
            data_.reset();
            close();
        }
    }

    // True once a move button was clicked. No code here sets it back after the constructor, so
    // moving a row back to its old place does not make Load available again.
    bool OrderChanged = false;

protected:
    // Frees the specimens when the dialog is closed without a successful Create, for example by
    // Cancel or Escape.
    void released() override { data_.reset(); }
    // The room for the file name depends on the panel's width, so the name is cut anew after each
    // resize.
    void resizeEvent(QResizeEvent* e) override
    {
        OperationDialog::resizeEvent(e);
        setElidedFileLabel();
    }

private:
    // Reads the rows from top to bottom as pairs of specimen number and tick: a list showing 1, 3,
    // 2 gives the numbers in that order. toInt() yields 0 for text that is not a number, so the
    // row text must stay a bare number.
    ops::DeleteSpecimensOptions collect() const
    {
        ops::DeleteSpecimensOptions options;
        for (int r = 0; r < ListView->topLevelItemCount(); ++r)
            options.rows.push_back({ListView->text(r).toInt(), ListView->ticked(r)});
        return options;
    }

    // Fits the stored name to the panel and puts the whole name in the tooltip. Until a file has
    // been chosen the property is empty, and the label keeps its first text.
    void setElidedFileLabel()
    {
        // The name is cut with an ellipsis at its end to fit the panel.
        const QString full = FileLabel->property("fullText").toString();
        if (full.isEmpty())
            return;
        FileLabel->setToolTip(full);
        // Leaves 16 pixels of the panel free but grants the name at least 60: a contents width of
        // 140 gives 124, while 70 gives 60 and not 54.
        const int width = std::max(KeepDelete_panel->contentsRect().width() - 16, 60);
        FileLabel->setText(FileLabel->fontMetrics().elidedText(full, Qt::ElideRight, width));
    }

    // The specimens read by the constructor, owned by the dialog. Empty after a successful Create
    // or after released(), which is what CreateBtnClick tests for.
    std::unique_ptr<TdataList> data_;
    CheckList* ListView;
    QGroupBox* ButtonPanel;
    QGroupBox* KeepDelete_panel;
    QWidget* DispPanel;
    QPushButton* MoveUpBtn;
    QPushButton* MoveDownBtn;
    QPushButton* ExcludeAllBtn;
    QPushButton* IncludeAllBtn;
    QPushButton* CreateBtn;
    QPushButton* CancelBtn;
    QPushButton* LoadBtn;
    QLabel* FileLabel;
    QLabel* FileToCreateLab;
    QLabel* FNlabel;
    QLabel* nLab;
    QLabel* pLab;
};

// ---------------------------------------------------------------------------

class TConvertLmkFileF : public OperationDialog {
public:
    // Builds the option groups, then reads the input and sets what depends on it: whether the QMX
    // options are available, the number of dimensions and the two counts.
    TConvertLmkFileF(MarlixState& state, QWidget* mainWindow)
        : OperationDialog(state, mainWindow, "ConvertLmkFileF")
    {
        setWindowTitle("Convert lmk/qmx file");
        OptionsGroup = new QGroupBox("Options");
        OptionsGroup->setObjectName("GroupBox1");
        UseScaleCB = new QCheckBox("Use scale factor");
        UseScaleCB->setObjectName("UseScaleCB");
        (new QVBoxLayout(OptionsGroup))->addWidget(UseScaleCB);

        ActionsGroup = new QGroupBox("Actions");
        ActionsGroup->setObjectName("GroupBox2");
        CreateBtn = button("CreateBtn", "Create", "");
        CreateBtn->setDefault(true);
        CancelBtn = button("CancelBtn", "Cancel", "");
        auto* actions = new QVBoxLayout(ActionsGroup);
        actions->addWidget(CreateBtn);
        actions->addWidget(CancelBtn);

        // In a group box title a single ampersand marks a shortcut letter, so it is doubled here
        // to show as one.
        QMXrowlabelsBox = radioGroup("QMXrowlabelsBox", "QMX && CSV labels", {"Image name", "ID field"});

        QMXgroupBox = new QGroupBox("QMX files");
        QMXgroupBox->setObjectName("QMXgroupBox");
        SeparateMatricesCB = new QCheckBox("Separate matrices");
        SeparateMatricesCB->setObjectName("SeparateMatricesCB");
        oneperlineCB = new QCheckBox("One landmark/line");
        oneperlineCB->setObjectName("oneperlineCB");
        // Matches the unticked box above. The toggled signal comes only with a change, so the
        // handler below would not set this first state.
        oneperlineCB->setEnabled(false);
        auto* qmx = new QVBoxLayout(QMXgroupBox);
        qmx->addWidget(SeparateMatricesCB);
        qmx->addWidget(oneperlineCB);

        NumDimsGroup = radioGroup("NumDimsGroup", "No. dimensions", {"2D landmarks", "3D landmarks"});

        FileToCreateLab = label("Label1", "File to be created:");
        FNlabel = fileNameLabel("FNlabel", "---");
        NumSpecimensLab = label("Label2", "Number of specimens = ");
        NumLandmarksLab = label("Label3", "Number of landmarks = ");

        auto* grid = new QGridLayout;
        grid->addWidget(OptionsGroup, 0, 0);
        grid->addWidget(ActionsGroup, 0, 1, 2, 1);
        grid->addWidget(QMXrowlabelsBox, 1, 0);
        grid->addWidget(QMXgroupBox, 2, 0);
        grid->addWidget(NumDimsGroup, 2, 1);
        auto* outer = new QVBoxLayout(this);
        outer->addLayout(grid);
        outer->addWidget(FileToCreateLab);
        outer->addWidget(FNlabel);
        outer->addWidget(NumSpecimensLab);
        outer->addWidget(NumLandmarksLab);
        outer->setSizeConstraint(QLayout::SetFixedSize);

        // One landmark per line can be chosen only together with separate matrices. Turning the
        // latter off also clears the tick, because CreateBtnClick reads isChecked() and would
        // otherwise pass on a choice from a disabled box.
        connect(SeparateMatricesCB, &QCheckBox::toggled, this, [this](bool on) {
            oneperlineCB->setEnabled(on);
            if (!on)
                oneperlineCB->setChecked(false);
        });
        connect(CreateBtn, &QPushButton::clicked, this, [this] { CreateBtnClick(); });
        connect(CancelBtn, &QPushButton::clicked, this, &QDialog::close);

        if (mainWindow)
            move(mainWindow->geometry().center() - QPoint(sizeHint().width() / 2, sizeHint().height() / 2));
        restorePlacement();
        FNlabel->setText(baseName(state_.OutputFileName));

        BusyCursorGuard busy(state_.platform());
        data_ = ops::OpenConvertLmkFile(state_.context(), state_.files());
        const ops::ConvertLmkFileInfo info = ops::DescribeConvertInput(*data_, state_.InputExtension);
        QMXgroupBox->setEnabled(info.qmxOptionsEnabled);
        // Index 1 is the 3D button and index 0 the 2D one, so only an input with three dimensions
        // selects 3D.
        setRadioIndex(NumDimsGroup, info.nDims == 3 ? 1 : 0);
        NumSpecimensLab->setText(QStringLiteral("Number of specimens = %1").arg(info.nSpecimens));
        NumLandmarksLab->setText(QStringLiteral("Number of landmarks = %1").arg(info.nLM));
        // Nothing read: there is nothing to convert, so the dialog goes.
        if (!data_)
            QTimer::singleShot(0, this, &QWidget::close);
    }

    // Turns the widgets into options, runs the conversion and closes whatever the result, as
    // guarded() has already shown any error. One dialog thus serves one attempt, while the other
    // dialogs here stay open after an error.
    void CreateBtnClick()
    {
        if (!data_) {
            close();
            return;
        }
        ops::ConvertLmkFileOptions options;
        options.useScale = UseScaleCB->isChecked();
        // An output with the extension .M takes its labels from the ID field whatever the user
        // chose. The radio button is set, and not just the option, so that the dialog shows the
        // choice in use.
        if (state_.OutputExtension == ".M") {
            setRadioIndex(QMXrowlabelsBox, 1);
            // repaint() draws at once. An ordinary update would wait for the event loop, which
            // this handler holds up while the core works.
            repaint();
        }
        // Has to come after the .M case, since it reads the choice back from the buttons: index 1,
        // "ID field", gives true and index 0 gives false.
        options.labelsFromID = radioIndex(QMXrowlabelsBox) == 1;
        options.separateMatrices = SeparateMatricesCB->isChecked();
        options.onePerLine = oneperlineCB->isChecked();
        guarded([&] { ops::CreateConvertLmkFile(state_.context(), state_.files(), *data_, options); });
        // The data is used once, whether or not the file could be written.
        data_.reset();
        close();
    }

protected:
    // Covers closing without Create; after CreateBtnClick the pointer is already empty.
    void released() override { data_.reset(); }

private:
    // The specimens to convert, owned by the dialog and dropped after the first Create.
    std::unique_ptr<TdataList> data_;
    QGroupBox* OptionsGroup;
    QCheckBox* UseScaleCB;
    QGroupBox* ActionsGroup;
    QPushButton* CreateBtn;
    QPushButton* CancelBtn;
    QGroupBox* QMXrowlabelsBox;
    QGroupBox* QMXgroupBox;
    QCheckBox* SeparateMatricesCB;
    QCheckBox* oneperlineCB;
    QGroupBox* NumDimsGroup;
    QLabel* FileToCreateLab;
    QLabel* FNlabel;
    QLabel* NumSpecimensLab;
    QLabel* NumLandmarksLab;
};

// ---------------------------------------------------------------------------

class TComputeAreaF : public OperationDialog {
public:
    // Lays out the options and the landmark list, then reads the specimens and adds a row for each
    // landmark. The rows can be moved and ticked, and ComputeAreasClick takes the area's
    // definition from them alone.
    TComputeAreaF(MarlixState& state, QWidget* mainWindow)
        : OperationDialog(state, mainWindow, "ComputeAreaF")
    {
        // A window title has no shortcut letters, so a single ampersand shows as it stands, unlike
        // in a group box title.
        setWindowTitle("Compute areas & perimeter");
        OptionsGroup = new QGroupBox("Options");
        OptionsGroup->setObjectName("GroupBox1");
        UseScaleCB = new QCheckBox("Use scale factor");
        UseScaleCB->setObjectName("UseScaleCB");
        (new QVBoxLayout(OptionsGroup))->addWidget(UseScaleCB);
        QMXrowlabelsBox = radioGroup("QMXrowlabelsBox", "QMX row labels", {"Image name", "ID field"});

        LandmarksPanel = new QGroupBox("Area definition");
        LandmarksPanel->setObjectName("LandmarksPanel");
        LMCheckListBox = new CheckList("LMCheckListBox");
        LMCheckListBox->setHeaderHidden(true);
        LMCheckListBox->setColumnCount(1);
        MoveUpBtn = button("MoveUpBtn", "Move up", "");
        MoveDnBtn = button("MoveDnBtn", "Move down", "");
        ExcludeAllBtn = button("Button1", "Exclude all", "");
        IncludeAllBtn = button("Button2", "Include all", "");
        auto* lmButtons = new QVBoxLayout;
        lmButtons->addWidget(MoveUpBtn);
        lmButtons->addWidget(MoveDnBtn);
        lmButtons->addWidget(ExcludeAllBtn);
        lmButtons->addWidget(IncludeAllBtn);
        lmButtons->addStretch(1);
        auto* lm = new QHBoxLayout(LandmarksPanel);
        lm->addWidget(LMCheckListBox, 1);
        lm->addLayout(lmButtons);

        ComputeAreas = button("ComputeAreas", "Compute", "");
        ComputeAreas->setDefault(true);
        CancelBtn = button("BitBtn1", "Cancel", "");
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(ComputeAreas);
        buttons->addWidget(CancelBtn);

        FileToCreateLbl = label("Label1", "File to be created:");
        FNlabel = label("FNlabel", "---");
        NumSpecimensCaptionLbl = label("Label2", "N specimens: ");
        NumSpecimensLbl = label("NumSpecimensLbl", "");
        auto* count = new QHBoxLayout;
        count->addWidget(NumSpecimensCaptionLbl);
        count->addWidget(NumSpecimensLbl, 1);

        auto* left = new QVBoxLayout;
        left->addWidget(OptionsGroup);
        left->addWidget(QMXrowlabelsBox);
        left->addStretch(1);
        auto* top = new QHBoxLayout;
        top->addLayout(left);
        top->addWidget(LandmarksPanel, 1);
        auto* outer = new QVBoxLayout(this);
        outer->addLayout(top, 1);
        outer->addWidget(FileToCreateLbl);
        outer->addWidget(FNlabel);
        outer->addLayout(count);
        outer->addLayout(buttons);

        connect(MoveUpBtn, &QPushButton::clicked, this, [this] { LMCheckListBox->moveSelectedUp(); });
        connect(MoveDnBtn, &QPushButton::clicked, this, [this] { LMCheckListBox->moveSelectedDown(); });
        connect(ExcludeAllBtn, &QPushButton::clicked, this, [this] { LMCheckListBox->setAllTicked(false); });
        connect(IncludeAllBtn, &QPushButton::clicked, this, [this] { LMCheckListBox->setAllTicked(true); });
        connect(ComputeAreas, &QPushButton::clicked, this, [this] { ComputeAreasClick(); });
        connect(CancelBtn, &QPushButton::clicked, this, &QDialog::close);

        resize(420, 330);
        restorePlacement();
        // Shows the output name with its directory, where the dialogs for deleting and converting
        // show the bare file name.
        FNlabel->setText(fromFileName(state_.OutputFileName));
        data_ = ops::OpenComputeArea(state_.context(), state_.files());
        NumSpecimensLbl->setText(QString::number(data_->Count()));
        // The number of landmarks is taken from the first specimen, and an empty file gives 0 and
        // so no rows. With p = 4 the rows run from LM_1 to LM_4, counted from 1.
        const int p = data_->empty() ? 0 : data_->Items(0).nLM();
        for (int i = 1; i <= p; ++i)
            LMCheckListBox->addRow({QStringLiteral("LM_%1").arg(i)});
    }

    // Collects the ticked landmarks, computes and writes the areas, and closes on success. After
    // an error the dialog and data_ stay, so another choice can be tried without a new read.
    void ComputeAreasClick()
    {
        if (!data_)
            return;
        ops::ComputeAreaOptions options;
        // The list is optional in the options. emplace() makes it present but empty, so ticking no
        // row is passed on as an empty choice and not as a missing one.
        options.landmarks.emplace();
        // Goes from top to bottom, so the order of the rows becomes the order of the landmarks.
        // mid(3) drops the "LM_" that the constructor put in front: "LM_12" becomes 12. A change
        // of that prefix must be made in both places.
        for (int r = 0; r < LMCheckListBox->topLevelItemCount(); ++r)
            if (LMCheckListBox->ticked(r))
                options.landmarks->push_back(LMCheckListBox->text(r).mid(3).toInt());
        options.useScale = UseScaleCB->isChecked();
        // Taken once and kept in a local, so that the core, the busy cursor and the beep all use
        // the same context.
        const RunContext run = state_.context();
        bool ok = guarded([&] {
            // Stands inside the guarded work so that an error ends the busy cursor on its way out,
            // before guarded() shows the error box.
            BusyCursorGuard busy(run.platform);
            ops::CreateComputeArea(run, state_.files(), *data_, options);
        });
        if (ok) {
            data_.reset();
            run.platform.beep();
            close();
        }
    }

protected:
    void released() override { data_.reset(); }

private:
    /// The specimens read when the dialog opened; released once written.
    std::unique_ptr<TdataList> data_;
    QGroupBox* OptionsGroup;
    QCheckBox* UseScaleCB;
    QGroupBox* QMXrowlabelsBox;
    QGroupBox* LandmarksPanel;
    CheckList* LMCheckListBox;
    QPushButton* MoveUpBtn;
    QPushButton* MoveDnBtn;
    QPushButton* ExcludeAllBtn;
    QPushButton* IncludeAllBtn;
    QPushButton* ComputeAreas;
    QPushButton* CancelBtn;
    QLabel* FileToCreateLbl;
    QLabel* FNlabel;
    QLabel* NumSpecimensCaptionLbl;
    QLabel* NumSpecimensLbl;
};

}  // namespace

// Builds only the form and reads no input here; the texts go to the core when Create is pressed.
QWidget* createAddVariableDialog(MarlixState& state, QWidget* mainWindow)
{
    return new TAddVariableF(state, mainWindow);
}

QWidget* createDeleteSpecimensDialog(MarlixState& state, QWidget* mainWindow)
{
    return new TDeleteSpecimensF(state, mainWindow);
}

QWidget* createConvertLmkFileDialog(MarlixState& state, QWidget* mainWindow)
{
    return new TConvertLmkFileF(state, mainWindow);
}

// The file is read inside the constructor. If that throws, C++ destroys the finished base part
// with the widgets it owns and frees the memory, so this function needs no clean-up of its own.
QWidget* createComputeAreaDialog(MarlixState& state, QWidget* mainWindow)
{
    return new TComputeAreaF(state, mainWindow);
}

}  // namespace marlix::ui
