// "Delete specimens": the specimens of the file ticked, ordered and written again.

#include "dialogbase.h"
#include "operation_dialogs.h"
#include "widgets.h"
#include "qtext.h"
#include "checklist.h"
#include "help.h"
#include "model/file_names.h"
#include "model/lmkcnst.h"
#include "model/platform.h"
#include "model/specimen.h"
#include "operations/deleteSpecimens.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <memory>

namespace marlix::ui {

namespace {

// The specimens are read once, in the constructor, and kept in memory until Create succeeds. The
// list holds just their numbers, texts and ticks; options() turns its rows into the order and
// choice that are written.
class TDeleteSpecimensF : public OperationDialog, public OptionsDialog<ops::DeleteSpecimensOptions> {
public:
    TDeleteSpecimensF(MarlixState& state, QWidget* mainWindow)
        : OperationDialog(state, mainWindow, {"DeleteSpecimensF", DeleteSpecimensTopic})
    {
        setWindowTitle("Delete specimens");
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

        connect(MoveUpBtn, &QPushButton::clicked, this, [this] {
            ListView->moveSelectedUp();
            // Set on every click, even if the block already touches the end and no row moves.
            OrderChanged = true;
            ListView->setFocus();
        });
        connect(MoveDownBtn, &QPushButton::clicked, this, [this] {
            ListView->moveSelectedDown();
            OrderChanged = true;
            ListView->setFocus();
        });
        connect(ExcludeAllBtn, &QPushButton::clicked, this, [this] {
            BusyCursorGuard busy(state_.platform());
            ListView->setAllTicked(false);
            // The label is written directly, since no row is left ticked; Include all likewise
            // shows the number of rows.
            nLab->setText("n = 0");
        });
        connect(IncludeAllBtn, &QPushButton::clicked, this, [this] {
            BusyCursorGuard busy(state_.platform());
            ListView->setAllTicked(true);
            nLab->setText(QStringLiteral("n = %1").arg(ListView->topLevelItemCount()));
        });
        connect(LoadBtn, &QPushButton::clicked, this, [this] { LoadBtnClick(); });
        connect(CreateBtn, &QPushButton::clicked, this, [this] { CreateBtnClick(); });
        connect(CancelBtn, &QPushButton::clicked, this, &QDialog::close);

        resize(480, 418);
        // Needs the size set just before. A main window centred at (960, 540) and a dialog of 480
        // by 418, whose centre is (239, 208), give the corner (721, 332). A stored placement,
        // restored next, takes precedence.
        if (mainWindow)
            move(mainWindow->geometry().center() - rect().center());
        const bool placed = restorePlacement();

        BusyCursorGuard busy(state_.platform());
        ops::OpenedSpecimens opened = ops::OpenDeleteSpecimens(state_.context(), state_.files());
        // rows and data refer into opened, which lives until the constructor ends.
        const ops::DeleteSpecimensOptions& rows = opened.options;
        const TdataList& data = *opened.data;
        const std::vector<ops::SpecimenRowTexts> texts = ops::SpecimenRowsTexts(data);
        FNlabel->setText(fileBaseName(state_.OutputFileName));
        nLab->setText(QStringLiteral("n = %1").arg(data.Count()));
        // An empty file has no first specimen to take the count from.
        pLab->setText(QStringLiteral("p = %1").arg(data.empty() ? 0 : data.Items(0).nLM()));
        // Painting is held back while the rows are added, so a long list is not redrawn for each
        // one.
        ListView->setUpdatesEnabled(false);
        // Row i takes its texts from texts[i] and its tick from rows.rows[i], so both must be in
        // the same order and texts must be at least as long.
        for (std::size_t i = 0; i < rows.rows.size(); ++i)
            ListView->addRow({fromFileName(texts[i].caption), toQString(texts[i].id), toQString(texts[i].imageName)},
                             rows.rows[i].ticked);
        ListView->setUpdatesEnabled(true);
        // Column widths come from the cell contents, so this must follow the filling of the list.
        ListView->fitColumns();
        if (!placed)
            widenToShowRows(*ListView);
        // Create writes from this data, so it is taken over from opened, which is about to go out
        // of scope.
        specimens_ = std::move(opened.data);
        OrderChanged = false;
    }

    // Ticks the rows from a keep/delete file. The ticks are written to the list only after the
    // whole file has been read, so a cancelled dialog or a failed read leaves them as they were.
    void LoadBtnClick()
    {
        // The flags come as a bare vector without specimen numbers, so their position is all that
        // ties them to a row. With specimen 3 moved up to row 2, the second flag would meet the
        // wrong specimen.
        if (OrderChanged) {
            state_.platform().showError("Cannot load file after list reordered.");
            return;
        }
        const auto name = runSideFileDialog(
            this, {"QMX files (*.QMX)|*.QMX", "QMX", "Load keep/delete file", ""}, lastDirectory(), false);
        if (!name)
            return;
        const int n = ListView->topLevelItemCount();
        std::vector<bool> keep;
        // The full name is kept as a property because the label's own text may be a shortened
        // form, from which the name could not be restored.
        FileLabel->setProperty("fullText", fromFileName(ExtractFileName(*name)));
        setElidedFileLabel();
        // The row count goes along to the reader, and the flags come back through the captured
        // keep, as guarded() reports only success or failure.
        if (!guarded([&] { keep = ops::ReadKeepDeleteFile(state_.context(), *name, n); }))
            return;
        // The flags are applied to a copy of the rows first; the loop then carries the ticks over
        // to the view, and the returned count goes to the label.
        ops::DeleteSpecimensOptions options = this->options();
        const int kept = ops::ApplyKeepFlags(options, keep);
        for (int r = 0; r < n; ++r)
            ListView->setTicked(r, options.rows[static_cast<std::size_t>(r)].ticked);
        nLab->setText(QStringLiteral("n = %1").arg(kept));
    }

    // Writes the new file from the specimens in memory with the ticks and order now on screen. On
    // an error guarded() shows the message and the data is kept, so that Create can be tried
    // again.
    void CreateBtnClick()
    {
        // Empty after a successful Create, so a further call has nothing to write and returns.
        if (!specimens_)
            return;
        const ops::DeleteSpecimensOptions options = this->options();
        bool ok = guarded([&] {
            // Derived from the output file name before the operation runs, and within guarded(),
            // so that a MarlixError raised here is reported as well.
            state_.OutputDirectory = ExtractFileDir(state_.OutputFileName);
            ops::CreateDeleteSpecimens(state_.context(), state_.files(), *specimens_, options);
        });
        if (ok) {
            specimens_.reset();
            close();
        }
    }

    // Once a move button has set this, it stays set for the life of the dialog, even if the rows
    // are moved back, and LoadBtnClick() refuses to load.
    bool OrderChanged = false;

    ops::DeleteSpecimensOptions options() const override
    {
        ops::DeleteSpecimensOptions options;
        // The text of the first column is read back as the specimen number, so it must stay a
        // plain number: "12" gives 12, while toInt() gives 0 for other text.
        for (int r = 0; r < ListView->topLevelItemCount(); ++r)
            options.rows.push_back({ListView->text(r).toInt(), ListView->ticked(r)});
        return options;
    }

protected:
    // The room for the file name changes with the window, so the name is cut anew.
    void resizeEvent(QResizeEvent* e) override
    {
        OperationDialog::resizeEvent(e);
        setElidedFileLabel();
    }

private:
    void setElidedFileLabel()
    {
        // The name is cut with an ellipsis at its end to fit the panel.
        const QString full = FileLabel->property("fullText").toString();
        // Until a file has been chosen there is no name, and the label keeps its "File:".
        if (full.isEmpty())
            return;
        FileLabel->setToolTip(full);
        // A panel 200 wide inside leaves 184 for the name; one of 50 would leave 34, so the lower
        // bound of 60, also the label's minimum width, applies.
        const int width = std::max(KeepDelete_panel->contentsRect().width() - 16, 60);
        // The cut starts from the full name each time, so letters come back when the window grows.
        FileLabel->setText(FileLabel->fontMetrics().elidedText(full, Qt::ElideRight, width));
    }

    // The widgets belong to Qt's parent tree through the layouts; these pointers must not be
    // deleted here.
    CheckList* ListView;
    QGroupBox *ButtonPanel, *KeepDelete_panel;
    QWidget* DispPanel;
    QPushButton *MoveUpBtn, *MoveDownBtn, *ExcludeAllBtn, *IncludeAllBtn, *CreateBtn, *CancelBtn, *LoadBtn;
    QLabel *FileLabel, *FileToCreateLab, *FNlabel, *nLab, *pLab;
};

}  // namespace

// Returns the dialog unshown, with mainWindow as its parent; a null mainWindow is allowed and just
// skips the centring.
QWidget* createDeleteSpecimensDialog(MarlixState& state, QWidget* mainWindow)
{
    return new TDeleteSpecimensF(state, mainWindow);
}

}  // namespace marlix::ui
