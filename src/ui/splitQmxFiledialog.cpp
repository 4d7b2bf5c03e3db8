// "Split QMX file": the rows of a matrix split into groups of the sizes given.

#include "groupsizedialog.h"
#include "operation_dialogs.h"
#include "model/platform.h"
#include "operations/splitQmxFile.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace marlix::ui {

namespace {

// The constructor builds the widgets, reads the matrix and only then starts the memo, which needs
// the row count. Create passes the matrix already read, with the options as they stand at the
// click, to the operation.
class TSplitQmxFileF : public GroupSizeDialog, public OptionsDialog<ops::SplitQmxFileOptions> {
public:
    TSplitQmxFileF(MarlixState& state, QWidget* mainWindow) : GroupSizeDialog(state, mainWindow, {"SplitQmxFileF"})
    {
        setWindowTitle("Split QMX file by rows");
        OutputFormatGroup = new QGroupBox("Output format");
        // The object name differs from the member's, so a lookup by name has to use GroupBox3.
        OutputFormatGroup->setObjectName("GroupBox3");
        oneLMperlineCB = new QCheckBox("One landmark/line");
        oneLMperlineCB->setObjectName("oneLMperlineCB");
        oneLMperlineCB->setToolTip("Output coordinates one/line");
        RB_2D = new QRadioButton("2D");
        RB_2D->setObjectName("RB_2D");
        RB_2D->setToolTip("Select if 2D data");
        RB_2D->setChecked(true);
        RB_3D = new QRadioButton("3D");
        RB_3D->setObjectName("RB_3D");
        RB_3D->setToolTip("Select if 3D data");
        auto* format = new QVBoxLayout(OutputFormatGroup);
        format->addWidget(oneLMperlineCB);
        auto* dims = new QHBoxLayout;
        dims->addWidget(RB_2D);
        dims->addWidget(RB_3D);
        // Adding the row gives both radio buttons the group box as parent, and buttons under one
        // parent exclude each other.
        format->addLayout(dims);
        nRowsLab = label("nRowsLab", "");
        nColsLab = label("nColsLab", "");
        finishLayout(OutputFormatGroup, nRowsLab, nColsLab);

        resize(460, 300);
        restorePlacement();
        {
            // The block ends the busy cursor as soon as the read is over. An exception raised by
            // the read leaves the constructor, so no dialog is returned.
            BusyCursorGuard busy(state_.platform());
            input_ = ops::OpenSplitQmxFile(state_.context(), state_.files());
        }
        nRowsLab->setText(QStringLiteral("%1 rows").arg(input_.nRows));
        nColsLab->setText(QStringLiteral("%1 cols").arg(input_.nCols));
        startMemo(input_.nRows);
    }

    /// The memo as it stands; the group-N files are loaded and saved at once, so they are not among them.
    ops::SplitQmxFileOptions options() const override
    {
        ops::SplitQmxFileOptions options;
        options.memo = memoLines();
        options.onePerLine = oneLMperlineCB->isChecked();
        // Only RB_3D is looked at; whatever else is the case counts as 2.
        options.dims = RB_3D->isChecked() ? 3 : 2;
        return options;
    }

    void CreateBtnClick() override
    {
        // options() sets the memo on each call, which the dereference below relies on.
        const ops::SplitQmxFileOptions options = this->options();
        // The dialog closes only when guarded returns true; otherwise it stays open with its memo
        // and settings.
        if (guarded([&] {
                ops::CreateSplitQmxFile(state_.context(), state_.files(), input_, *options.memo, options.onePerLine,
                                        options.dims);
            }))
            close();
    }

private:
    ops::SplitQmxInput input_;
    QGroupBox* OutputFormatGroup;
    QCheckBox* oneLMperlineCB;
    QRadioButton *RB_2D, *RB_3D;
    QLabel *nRowsLab, *nColsLab;
};

}  // namespace

QWidget* createSplitQmxFileDialog(MarlixState& state, QWidget* mainWindow)
{
    return new TSplitQmxFileF(state, mainWindow);
}

}  // namespace marlix::ui
