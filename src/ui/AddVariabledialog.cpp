// "Add variable": a keyword and a value added to every specimen of the file.

#include "dialogbase.h"
#include "operation_dialogs.h"
#include "widgets.h"
#include "qtext.h"
#include "operations/AddVariable.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace marlix::ui {

namespace {

// The edit boxes are the only store of the keyword and the value: options() reads them afresh on
// each call. Create runs the operation on the files the shared state gives, while Cancel just
// closes the window.
class TAddVariableF : public OperationDialog, public OptionsDialog<ops::AddVariableOptions> {
public:
    TAddVariableF(MarlixState& state, QWidget* mainWindow)
        : OperationDialog(state, mainWindow, {"AddVariableF", 0, false})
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
        CreateBtn->setDefault(true);
        CancelBtn = button("CancelBtn", "Cancel", "Close this window and make no changes");
        auto* buttons = new QHBoxLayout(actions);
        buttons->addWidget(CreateBtn);
        buttons->addWidget(CancelBtn);

        // Widgets made above without a parent get the dialog as theirs once a layout installed on
        // it takes them, so Qt deletes them with it.
        auto* outer = new QVBoxLayout(this);
        outer->addLayout(form);
        outer->addWidget(actions);
        outer->setSizeConstraint(QLayout::SetFixedSize);
        VariableEdit->setMinimumWidth(200);

        connect(CreateBtn, &QPushButton::clicked, this, [this] { CreateBtnClick(); });
        connect(CancelBtn, &QPushButton::clicked, this, &QDialog::close);
        // Centring applies only when no earlier placement was restored. The dialog has not been
        // shown yet, so sizeHint() serves as its size: a hint of 300 by 160 puts the corner 150
        // left of and 80 above the main window's centre.
        if (!restorePlacement() && mainWindow)
            move(mainWindow->geometry().center() - QPoint(sizeHint().width() / 2, sizeHint().height() / 2));
    }

    ops::AddVariableOptions options() const override
    {
        return {toFileName(VariableEdit->text()), toFileName(ValueEdit->text())};
    }

    void CreateBtnClick()
    {
        // RunAddVariable trims the texts in this copy, and the boxes are refilled from it below,
        // so it can be neither const nor a temporary. The variable hides the method of the same
        // name, hence this->.
        ops::AddVariableOptions options = this->options();
        const bool ok = guarded([&] { ops::RunAddVariable(state_.context(), state_.files(), options); });
        // The core trims both texts before it checks them; the boxes show them so.
        VariableEdit->setText(fromFileName(options.name));
        ValueEdit->setText(fromFileName(options.value));
        // After a failure the window stays open with the trimmed texts, ready for another try.
        if (ok)
            close();
    }

private:
    QLineEdit *VariableEdit, *ValueEdit;
    QPushButton *CreateBtn, *CancelBtn;
};

}  // namespace

QWidget* createAddVariableDialog(MarlixState& state, QWidget* mainWindow)
{
    return new TAddVariableF(state, mainWindow);
}

}  // namespace marlix::ui
