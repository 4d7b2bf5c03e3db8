#pragma once
// What a plot dialog adds to the operation dialog base: a plot fitted to the
// window whenever it is shown or resized, and a first size that shows the
// whole plot.

#include "ui/dialogbase.h"

class QScrollArea;

namespace marlix::ui {

class PaintBox;

class PlotDialog : public OperationDialog {
    Q_OBJECT
public:
    PlotDialog(MarlixState& state, QWidget* mainWindow, const DialogDescriptor& descriptor);

protected:
    /// Shown or resized: the plot is fitted to the new size.
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    /// Fits the plot and the panels to the window.
    virtual void relayout() {}
    /// Puts the window where it was last closed; the first time (nothing
    /// saved yet) it opens at a size that shows the whole first specimen.
    bool restorePlacement() override;
    /// The plot in a scroll area named `objectName`: a specimen larger than
    /// the window scrolls.
    static QScrollArea* scrollingPlot(const QString& objectName, PaintBox* plot);

private:
    /// Grows the window, within the screen's available area, until the plot's
    /// scroll area no longer scrolls.
    void growToShowPlot();

    bool fitOnFirstShow_ = false;
};

}  // namespace marlix::ui
