// "Convert lmk/qmx file": the choices of the output's format.

#include "dialogbase.h"
#include "operation_dialogs.h"
#include "widgets.h"
#include "qtext.h"
#include "model/file_names.h"
#include "model/lmkcnst.h"
#include "model/platform.h"
#include "model/specimen.h"
#include "operations/ConvertLmkFileu.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

namespace marlix::ui {

namespace {

// Opening the dialog reads the input and describes it, and the description sets the boxes and the
// counts shown. Create is a single shot: it writes once, drops the specimens and closes even when
// writing fails, so another attempt needs a new dialog.
class TConvertLmkFileF : public OperationDialog, public OptionsDialog<ops::ConvertLmkFileOptions> {
public:
    TConvertLmkFileF(MarlixState& state, QWidget* mainWindow)
        : OperationDialog(state, mainWindow, {"ConvertLmkFileF"})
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

        // Qt takes a single & in a group box title as the mark of a shortcut key; doubled, it
        // shows as one &.
        QMXrowlabelsBox = radioGroup("QMXrowlabelsBox", "QMX && CSV labels", {"Image name", "ID field"});

        QMXgroupBox = new QGroupBox("QMX files");
        QMXgroupBox->setObjectName("QMXgroupBox");
        SeparateMatricesCB = new QCheckBox("Separate matrices");
        SeparateMatricesCB->setObjectName("SeparateMatricesCB");
        oneperlineCB = new QCheckBox("One landmark/line");
        oneperlineCB->setObjectName("oneperlineCB");
        // Starts disabled to match the unticked "Separate matrices" box, whose toggled signal
        // fires on a change and not for the initial state.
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
        // Spans two rows, so the buttons stand beside both groups at the left.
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

        // Keeps the rule that one landmark per line goes only with separate matrices. Unticking
        // the first box must also clear the second: a disabled box keeps its tick, and options()
        // reads ticks without asking whether a box is enabled.
        connect(SeparateMatricesCB, &QCheckBox::toggled, this, [this](bool on) {
            oneperlineCB->setEnabled(on);
            if (!on)
                oneperlineCB->setChecked(false);
        });
        connect(CreateBtn, &QPushButton::clicked, this, [this] { CreateBtnClick(); });
        connect(CancelBtn, &QPushButton::clicked, this, &QDialog::close);

        // Centring comes before restorePlacement(), so that a stored position wins over it.
        if (mainWindow)
            move(mainWindow->geometry().center() - QPoint(sizeHint().width() / 2, sizeHint().height() / 2));
        restorePlacement();
        FNlabel->setText(fileBaseName(state_.OutputFileName));

        // The guard lasts to the end of the constructor, so the busy cursor covers both reading
        // the input and describing it.
        BusyCursorGuard busy(state_.platform());
        specimens_ = ops::OpenConvertLmkFile(state_.context(), state_.files());
        const ops::ConvertLmkFileInfo info = ops::DescribeConvertInput(*specimens_, state_.InputExtension);
        // Disabling the group disables both boxes in it. Enabling it does not wake oneperlineCB,
        // since Qt leaves a child disabled that was disabled by itself; that box still waits for
        // "Separate matrices".
        QMXgroupBox->setEnabled(info.qmxOptionsEnabled);
        // The index follows the order of the names given to radioGroup: 0 for 2D, 1 for 3D. A
        // dimension count other than 3 shows as 2D.
        setRadioIndex(NumDimsGroup, info.nDims == 3 ? 1 : 0);
        NumSpecimensLab->setText(QStringLiteral("Number of specimens = %1").arg(info.nSpecimens));
        NumLandmarksLab->setText(QStringLiteral("Number of landmarks = %1").arg(info.nLM));
        // Nothing read: there is nothing to convert, so the dialog goes.
        if (!specimens_)
            QTimer::singleShot(0, this, &QWidget::close);
    }

    void CreateBtnClick()
    {
        // Without specimens there is nothing to write, so Create acts like Cancel.
        if (!specimens_) {
            close();
            return;
        }
        // MATLAB output labels its rows by ID, and the box says so before Create.
        if (state_.OutputExtension == ".M") {
            // Index 1 is "ID field". It has to be set before options() is called below, which
            // turns it into labelsFromID. repaint() draws the change at once, where update() would
            // wait for the event loop, which the writing holds up.
            setRadioIndex(QMXrowlabelsBox, 1);
            repaint();
        }
        const ops::ConvertLmkFileOptions options = this->options();
        guarded([&] { ops::CreateConvertLmkFile(state_.context(), state_.files(), *specimens_, options); });
        // The data is used once, whether or not the file could be written.
        specimens_.reset();
        close();
    }

    ops::ConvertLmkFileOptions options() const override
    {
        ops::ConvertLmkFileOptions options;
        options.useScale = UseScaleCB->isChecked();
        options.labelsFromID = radioIndex(QMXrowlabelsBox) == 1;
        options.separateMatrices = SeparateMatricesCB->isChecked();
        // Can be true only together with separateMatrices, because the toggled handler in the
        // constructor clears this box with the other.
        options.onePerLine = oneperlineCB->isChecked();
        return options;
    }

protected:

private:
    QGroupBox *OptionsGroup, *ActionsGroup, *QMXrowlabelsBox, *QMXgroupBox, *NumDimsGroup;
    QCheckBox *UseScaleCB, *SeparateMatricesCB, *oneperlineCB;
    QPushButton *CreateBtn, *CancelBtn;
    QLabel *FileToCreateLab, *FNlabel, *NumSpecimensLab, *NumLandmarksLab;
};

}  // namespace

QWidget* createConvertLmkFileDialog(MarlixState& state, QWidget* mainWindow)
{
    return new TConvertLmkFileF(state, mainWindow);
}

}  // namespace marlix::ui
