/*
 * Keeps a typed list of group sizes in step with a fixed total and lets a derived dialog create
 * its output once the two agree. A derived class arranges the widgets through finishLayout and
 * starts the text with startMemo. From then on each change of the memo, typed or loaded, passes
 * through MemoChange, which updates the count labels and decides whether Create is enabled.
 * Loading and saving share memoLines, total_ and the operation state with that check.
 */
#pragma once
// The base of the two split dialogs: the group sizes typed one per line,
// loaded from a group-N file or saved to one, and the counts beside them.

#include "dialogbase.h"
#include "widgets.h"
#include "qtext.h"

#include "model/lmkcnst.h"
#include "operations/groupSizes.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>
#include <vector>

namespace marlix::ui {

constexpr FileDialogSettings GroupNDialog{"QMX files (*.QMX)|*.QMX", "QMX", "QMX Group N file", ""};

// Abstract base: the derived dialog supplies CreateBtnClick and may override beforeSave. The
// constructor makes the shared widgets and connections but installs no layout, so finishLayout has
// to be called before the dialog can show them in place.
class GroupSizeDialog : public OperationDialog {
public:
    GroupSizeDialog(MarlixState& state, QWidget* mainWindow, const DialogDescriptor& descriptor)
        : OperationDialog(state, mainWindow, descriptor)
    {
        Memo = new QPlainTextEdit;
        Memo->setObjectName("Memo");
        Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
        Memo->setMinimumWidth(90);
        Memo->setMaximumWidth(140);

        LoadGroup = new QGroupBox("Load");
        LoadGroup->setObjectName("GroupBox1");
        LoadGroupNbtn = button("LoadGroupNbtn", "Group N ...", "");
        (new QVBoxLayout(LoadGroup))->addWidget(LoadGroupNbtn);
        SaveGroup = new QGroupBox("Save");
        SaveGroup->setObjectName("GroupBox2");
        SaveGroupnbtn = button("SaveGroupnbtn", "Group N ...", "");
        (new QVBoxLayout(SaveGroup))->addWidget(SaveGroupnbtn);
        CreateBtn = button("CreateBtn", "Create", "");
        CreateBtn->setDefault(true);
        CancelBtn = button("CancelBtn", "Cancel", "");

        inputCaptionLab = label("Label1", "Input file:");
        inputLab = label("inputLab", "");
        outputCaptionLab = label("Label2", "Output file:");
        outputLab = label("outputLab", "");
        nMxsLab = label("nMxsLab", "");
        nSumLab = label("nSumLab", "");
        nLeftLab = label("nLeftLab", "");

        connect(Memo, &QPlainTextEdit::textChanged, this, [this] { MemoChange(); });
        connect(LoadGroupNbtn, &QPushButton::clicked, this, [this] { LoadGroupNbtnClick(); });
        connect(SaveGroupnbtn, &QPushButton::clicked, this, [this] { SaveGroupnbtnClick(); });
        // The call goes through a lambda at click time, when the derived object is complete, so it
        // reaches the override of the pure virtual method.
        connect(CreateBtn, &QPushButton::clicked, this, [this] { CreateBtnClick(); });
        connect(CancelBtn, &QPushButton::clicked, this, &QDialog::close);
    }

    std::vector<std::string> memoLines() const
    {
        std::vector<std::string> lines;
        const QString text = Memo->toPlainText();
        // Splitting an empty text would give one empty line, so an empty memo is answered with no
        // lines at all. A line break at the end of the text does add an empty last line: "3\n4\n"
        // gives "3", "4" and "".
        if (text.isEmpty())
            return lines;
        for (const QString& line : text.split('\n'))
            lines.push_back(toFileName(line));
        return lines;
    }

    void MemoChange()
    {
        // A line that is not a whole number (yet: the user may be typing)
        // keeps Create disabled and says why, instead of raising a box at
        // every key.
        try {
            // Parsing comes first because it may throw; the labels for a valid list are then set
            // from one consistent set of sizes. With total_ 10 and sizes 4 and 3 they show "Sum =
            // 7" and "Num. to be allocated = 3", and Create stays disabled. An overshoot shows as
            // a negative number.
            const std::vector<ops::GroupSize> sizes = ops::ParseGroupSizes(memoLines());
            const long long sum = ops::SumGroupSizes(sizes);
            nSumLab->setText(QStringLiteral("Sum = %1").arg(sum));
            nLeftLab->setText(QStringLiteral("Num. to be allocated = %1").arg(total_ - sum));
            nMxsLab->setText(toQString(ops::MatrixCountText(static_cast<int>(sizes.size()))));
            CreateBtn->setEnabled(sum == total_);
        } catch (const MarlixError& e) {
            nSumLab->setText(QStringLiteral("Sum = ?"));
            nLeftLab->setText(toQString(e.what()));
            CreateBtn->setEnabled(false);
        }
    }

    void LoadGroupNbtnClick()
    {
        const auto name = runSideFileDialog(this, GroupNDialog, lastDirectory(), false);
        if (!name)
            return;
        // The file is read into a local list, so the memo keeps its text when guarded reports
        // failure.
        std::vector<std::string> lines;
        if (!guarded([&] { lines = ops::LoadGroupNFile(state_.context(), *name, static_cast<int>(total_)); }))
            return;
        QStringList text;
        for (const std::string& line : lines)
            text.append(toQString(line));
        // Replacing the text emits textChanged, so MemoChange checks the loaded sizes without a
        // call here.
        Memo->setPlainText(text.join('\n'));
    }

    void SaveGroupnbtnClick()
    {
        // The hook runs before the file dialog opens, and so also when the user then cancels.
        beforeSave();
        const auto name = runSideFileDialog(this, GroupNDialog, lastDirectory(), true);
        if (!name)
            return;
        const std::vector<std::string> lines = memoLines();
        // Parsing sits inside guarded along with the writing, because the memo may hold a line
        // that is not a number. The sum is not compared with total_ here, so an unfinished
        // division can be saved.
        guarded([&] {
            ops::SaveGroupNFile(state_.context(), *name, state_.OutputFileName, ops::ParseGroupSizes(lines));
        });
    }

    virtual void CreateBtnClick() = 0;

protected:
    // Lets a derived dialog bring its state up to date before a save; the base has nothing to do.
    virtual void beforeSave() {}

    /// The side with the labels and buttons, right of the memo.
    void finishLayout(QWidget* formatGroup, QLabel* countA, QLabel* countB)
    {
        auto* files = new QGridLayout;
        files->addWidget(inputCaptionLab, 0, 0);
        files->addWidget(inputLab, 0, 1);
        files->addWidget(outputCaptionLab, 1, 0);
        files->addWidget(outputLab, 1, 1);
        files->setColumnStretch(1, 1);

        auto* counts = new QVBoxLayout;
        counts->addWidget(countA);
        counts->addWidget(countB);
        counts->addWidget(nMxsLab);
        counts->addWidget(nSumLab);
        counts->addWidget(nLeftLab);
        counts->addStretch(1);

        auto* groups = new QVBoxLayout;
        groups->addWidget(LoadGroup);
        groups->addWidget(SaveGroup);
        // A dialog without format choices passes null and the column simply ends after Save.
        if (formatGroup)
            groups->addWidget(formatGroup);
        groups->addStretch(1);

        auto* middle = new QHBoxLayout;
        middle->addLayout(counts, 1);
        middle->addLayout(groups);

        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(CreateBtn);
        buttons->addWidget(CancelBtn);

        auto* right = new QVBoxLayout;
        right->addLayout(files);
        right->addLayout(middle, 1);
        right->addLayout(buttons);

        // Constructing this layout on the dialog installs it. The memo and the group boxes were
        // created without a parent and become children of the dialog through it, which also
        // settles who deletes them.
        auto* top = new QHBoxLayout(this);
        top->addWidget(Memo);
        top->addLayout(right, 1);
    }

    /// Shows both names, then one group of everything.
    void startMemo(int total)
    {
        inputLab->setText(fromFileName(state_.InputFileName));
        outputLab->setText(fromFileName(state_.OutputFileName));
        // Must be set before the memo text, since setPlainText runs MemoChange, which compares the
        // sum with total_. The single line then equals the total, so Create starts enabled.
        total_ = total;
        Memo->setPlainText(QString::number(total));
    }

    // The number the group sizes must add up to; 0 until startMemo sets it.
    long long total_ = 0;
    QPlainTextEdit* Memo;
    QGroupBox *LoadGroup, *SaveGroup;
    QPushButton *LoadGroupNbtn, *SaveGroupnbtn, *CreateBtn, *CancelBtn;
    QLabel *inputCaptionLab, *inputLab, *outputCaptionLab, *outputLab, *nMxsLab, *nSumLab, *nLeftLab;
};

}  // namespace marlix::ui
