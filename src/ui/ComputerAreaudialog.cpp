// "Compute areas & perimeter": the landmarks of the outline, ticked and ordered.

#include "dialogbase.h"
#include "operation_dialogs.h"
#include "widgets.h"
#include "qtext.h"
#include "checklist.h"
#include "model/lmkcnst.h"
#include "model/platform.h"
#include "model/specimen.h"
#include "operations/ComputerAreau.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace marlix::ui {

namespace {

// The constructor reads the specimens and lists a row for each landmark; the user ticks and
// reorders the rows, and Compute passes on the ticked ones from top to bottom. specimens_ holds
// the data from opening until a successful run, after which it is null.
class TComputeAreaF : public OperationDialog, public OptionsDialog<ops::ComputeAreaOptions> {
public:
    TComputeAreaF(MarlixState& state, QWidget* mainWindow)
        : OperationDialog(state, mainWindow, {"ComputeAreaF"})
    {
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

        // Moving a row changes more than the view: options() lists the landmarks in row order, so
        // it also changes the order in which the outline is given to the operation.
        connect(MoveUpBtn, &QPushButton::clicked, this, [this] { LMCheckListBox->moveSelectedUp(); });
        connect(MoveDnBtn, &QPushButton::clicked, this, [this] { LMCheckListBox->moveSelectedDown(); });
        connect(ExcludeAllBtn, &QPushButton::clicked, this, [this] { LMCheckListBox->setAllTicked(false); });
        connect(IncludeAllBtn, &QPushButton::clicked, this, [this] { LMCheckListBox->setAllTicked(true); });
        connect(ComputeAreas, &QPushButton::clicked, this, [this] { ComputeAreasClick(); });
        connect(CancelBtn, &QPushButton::clicked, this, &QDialog::close);

        // The default size comes first so that a stored placement, restored next, can replace it.
        resize(420, 330);
        restorePlacement();
        FNlabel->setText(fromFileName(state_.OutputFileName));
        // Reading happens during construction because the count and the landmark rows below depend
        // on it. Compute later works on this same object.
        specimens_ = ops::OpenComputeArea(state_.context(), state_.files());
        NumSpecimensLbl->setText(QString::number(specimens_->Count()));
        // The first specimen decides the number of rows for the whole file. The empty test keeps
        // Items(0) from being asked of a file without specimens, which then gets no rows. With 4
        // landmarks the rows are LM_1 to LM_4.
        const int p = specimens_->empty() ? 0 : specimens_->Items(0).nLM();
        for (int i = 1; i <= p; ++i)
            LMCheckListBox->addRow({QStringLiteral("LM_%1").arg(i)});
    }

    void ComputeAreasClick()
    {
        // A successful run has dropped the data, so a further click would find nothing to work on.
        if (!specimens_)
            return;
        const ops::ComputeAreaOptions options = this->options();
        const RunContext run = state_.context();
        // The guard lives inside the lambda, so the busy cursor ends when the work returns and
        // also when an exception leaves it, before guarded() goes on.
        bool ok = guarded([&] {
            BusyCursorGuard busy(run.platform);
            ops::CreateComputeArea(run, state_.files(), *specimens_, options);
        });
        if (ok) {
            // The data is released only after success. After a failure both it and the window
            // remain, so the user can change the ticks and press Compute again.
            specimens_.reset();
            run.platform.beep();
            close();
        }
    }

    ops::ComputeAreaOptions options() const override
    {
        ops::ComputeAreaOptions options;
        // The list is made present even if no row is ticked, which keeps an empty choice distinct
        // from no choice given.
        options.landmarks.emplace();
        // The landmark number comes from the row's text and not from its index, because rows can
        // be moved. mid(3) cuts off the "LM_" the constructor wrote, so the two must change
        // together. Rows LM_3, LM_1, LM_2 with LM_1 unticked give 3, 2.
        for (int r = 0; r < LMCheckListBox->topLevelItemCount(); ++r)
            if (LMCheckListBox->ticked(r))
                options.landmarks->push_back(LMCheckListBox->text(r).mid(3).toInt());
        options.useScale = UseScaleCB->isChecked();
        return options;
    }

protected:

private:
    QGroupBox *OptionsGroup, *QMXrowlabelsBox, *LandmarksPanel;
    QCheckBox* UseScaleCB;
    CheckList* LMCheckListBox;
    QPushButton *MoveUpBtn, *MoveDnBtn, *ExcludeAllBtn, *IncludeAllBtn, *ComputeAreas, *CancelBtn;
    QLabel *FileToCreateLbl, *FNlabel, *NumSpecimensCaptionLbl, *NumSpecimensLbl;
};

}  // namespace

// The class is local to this file, so other code gets the dialog as a plain QWidget. The input has
// already been read when this returns.
QWidget* createComputeAreaDialog(MarlixState& state, QWidget* mainWindow)
{
    return new TComputeAreaF(state, mainWindow);
}

}  // namespace marlix::ui
