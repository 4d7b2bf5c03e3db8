#include "plotdialog.h"
#include "plotdialogs.h"
#include "plotwidget.h"

#include "model/lmkcomm.h"

#include <QResizeEvent>
#include <QShowEvent>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>

namespace marlix::ui {

PlotDialog::PlotDialog(MarlixState& state, QWidget* mainWindow, const DialogDescriptor& descriptor)
    : OperationDialog(state, mainWindow, descriptor)
{
}

void PlotDialog::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    relayout();
}

void PlotDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    relayout();
    if (fitOnFirstShow_ && !e->spontaneous()) {
        fitOnFirstShow_ = false;
        fitToPlot();
    }
}

PlotDialog::PlotFit PlotDialog::plotFit() const
{
    auto* area = findChild<QScrollArea*>();
    if (!area || !area->widget())
        return {};
    return {area->widget()->size(), area->maximumViewportSize()};
}

void PlotDialog::fitToPlot()
{
    // The panels get their first sizes from the layout; fit the plot to those.
    if (layout())
        layout()->activate();
    relayout();
    // Each fitting rule sizes the plot from one direction of the window
    // alone (the driving one), so changing the other leaves the plot as it
    // is: the window first takes the plot's size in that other direction.
    const bool horizontalBand = bandDirection() == Qt::Horizontal;
    resizeBy(sizeChange());
    // A band the minimum size left (the panels are taller or wider than the
    // plot): the plot grows through the driving direction until it fills it.
    const PlotFit fit = plotFit();
    const int band = horizontalBand ? fit.room.width() - fit.plot.width() : fit.room.height() - fit.plot.height();
    const int across = horizontalBand ? fit.plot.width() : fit.plot.height();
    const int along = horizontalBand ? fit.plot.height() : fit.plot.width();
    if (band > 0 && across > 0) {
        const int grow = static_cast<int>(static_cast<long long>(band) * along / across);
        resizeBy(horizontalBand ? QSize(0, grow) : QSize(grow, 0));
        // The rounding may leave the plot a little larger than its room.
        resizeBy(sizeChange());
    }
}

QSize PlotDialog::sizeChange() const
{
    const PlotFit fit = plotFit();
    if (fit.plot.isEmpty() || fit.room.isEmpty())
        return {};
    QSize change(std::max(fit.plot.width() - fit.room.width(), 0),
                 std::max(fit.plot.height() - fit.room.height(), 0));
    if (bandDirection() == Qt::Horizontal && fit.plot.width() < fit.room.width())
        change.setWidth(fit.plot.width() - fit.room.width());
    if (bandDirection() == Qt::Vertical && fit.plot.height() < fit.room.height())
        change.setHeight(fit.plot.height() - fit.room.height());
    return change;
}

void PlotDialog::resizeBy(QSize change)
{
    if (change.isNull())
        return;
    // Changed about its centre, where the window was placed, never below its
    // minimum size nor beyond the screen's available area.
    QRect r(pos() - QPoint(change.width() / 2, change.height() / 2),
            (size() + change).expandedTo(minimumSizeHint()).expandedTo(minimumSize()));
    if (const QScreen* screen = this->screen()) {
        const QRect avail = screen->availableGeometry();
        const QSize frame = frameGeometry().size() - size();
        r.setSize(r.size().boundedTo(avail.size() - frame));
        r.moveRight(std::min(r.right(), avail.right() - frame.width()));
        r.moveBottom(std::min(r.bottom(), avail.bottom() - frame.height()));
        r.moveLeft(std::max(r.left(), avail.left()));
        r.moveTop(std::max(r.top(), avail.top()));
    }
    setGeometry(r);
    if (layout())
        layout()->activate();
    relayout();
}

QScrollArea* PlotDialog::scrollingPlot(const QString& objectName, PaintBox* plot)
{
    auto* area = new QScrollArea;
    area->setObjectName(objectName);
    area->setWidget(plot);
    area->setWidgetResizable(false);
    area->setFrameShape(QFrame::NoFrame);
    area->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The room beside a plot smaller than the window is part of the plot.
    usePlotBackground(area->viewport());
    return area;
}

bool PlotDialog::restorePlacement()
{
    fitOnFirstShow_ = !OperationDialog::restorePlacement();
    return !fitOnFirstShow_;
}

std::vector<Tcoords> plotPoints(const TSpecimen& s, int p)
{
    std::vector<Tcoords> points;
    const int n = std::min(p, s.nLM());
    points.reserve(static_cast<std::size_t>(std::max(n, 0)));
    for (int i = 1; i <= n; ++i)
        points.push_back({s.getXY3(i, 1), s.getXY3(i, 2)});
    return points;
}

}  // namespace marlix::ui
