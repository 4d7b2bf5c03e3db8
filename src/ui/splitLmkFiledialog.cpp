// "Split LMK file": the specimens of a file split into groups of the sizes given.

#include "groupsizedialog.h"
#include "operation_dialogs.h"
#include "model/platform.h"
#include "model/specimen.h"
#include "operations/splitLmkFile.h"

#include <QLabel>
#include <QVBoxLayout>
#include <memory>

namespace marlix::ui {

namespace {

class TSplitLmkFileF : public GroupSizeDialog, public OptionsDialog<ops::SplitLmkFileOptions> {
public:
    TSplitLmkFileF(MarlixState& state, QWidget* mainWindow) : GroupSizeDialog(state, mainWindow, {"SplitLmkFileF"})
    {
        setWindowTitle("Split LMK file by specimens");
        nSpecimensLab = label("nSpecimensLab", "");
        nLMsLab = label("nLMsLab", "");
        finishLayout(nullptr, nSpecimensLab, nLMsLab);

        resize(440, 280);
        restorePlacement();
        specimens_ = ops::OpenSplitLmkFile(state_.context(), state_.files());
        const int nSpecimens = specimens_->Count();
        nSpecimensLab->setText(QStringLiteral("%1 specimens").arg(nSpecimens));
        nLMsLab->setText(QStringLiteral("%1 LMs").arg(specimens_->empty() ? 0 : specimens_->Items(0).nLM()));
        startMemo(nSpecimens);
    }

    void CreateBtnClick() override
    {
        if (!specimens_)
            return;
        const ops::SplitLmkFileOptions options = this->options();
        if (guarded([&] { ops::CreateSplitLmkFile(state_.context(), state_.files(), *specimens_, *options.memo); }))
            close();
    }

    /// The memo as it stands; the group-N files are loaded and saved at once, so they are not among them.
    ops::SplitLmkFileOptions options() const override
    {
        ops::SplitLmkFileOptions options;
        options.memo = memoLines();
        return options;
    }

protected:
    void beforeSave() override { state_.Listing("@H..... Split LMK file ....."); }

private:
    QLabel* nSpecimensLab;
    QLabel* nLMsLab;
};

}  // namespace

QWidget* createSplitLmkFileDialog(MarlixState& state, QWidget* mainWindow)
{
    return new TSplitLmkFileF(state, mainWindow);
}

}  // namespace marlix::ui
