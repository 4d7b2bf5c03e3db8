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
    /// saved yet) it opens at a size that shows the whole first specimen
    /// with little room beside it.
    bool restorePlacement() override;
    /// The plot in a scroll area named `objectName`, on the plot's own
    /// background and without a frame: a specimen larger than the window
    /// scrolls.
    static QScrollArea* scrollingPlot(const QString& objectName, PaintBox* plot);

    /// The plot's size and the room the window gives it.
    struct PlotFit {
        QSize plot;
        QSize room;
    };
    /// By default the plot is the widget of the one scroll area, the room its
    /// viewport without scroll bars.
    virtual PlotFit plotFit() const;
    /// The direction in which the window's size does not change the plot
    /// (the fitting rule sizes it from the other one): room left over there
    /// is a band beside the plot that the first size takes away.
    virtual Qt::Orientation bandDirection() const = 0;

private:
    /// Grows the window, within the screen's available area, until the plot
    /// no longer scrolls, and shrinks it, down to its minimum size, until
    /// the band beside the plot is gone; a band the minimum size leaves is
    /// filled by a larger plot.
    void fitToPlot();
    /// What the window's size must change by for the plot not to scroll and
    /// to have no band beside it.
    QSize sizeChange() const;
    /// Resizes the window by `change` and fits the plot again.
    void resizeBy(QSize change);

    bool fitOnFirstShow_ = false;
};

}  // namespace marlix::ui
