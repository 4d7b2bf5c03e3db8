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
        growToShowPlot();
    }
}

void PlotDialog::growToShowPlot()
{
    auto* area = findChild<QScrollArea*>();
    if (!area || !area->widget())
        return;
    // The panels get their first sizes from the layout; fit the plot to those.
    if (layout())
        layout()->activate();
    relayout();
    // The fitting rules size the plot from the panel's height (or the
    // window's width) alone, so widening (or heightening) the window does
    // not change the plot: one step is enough.
    const QSize plot = area->widget()->size();
    const QSize view = area->maximumViewportSize();
    const QSize grow(std::max(plot.width() - view.width(), 0), std::max(plot.height() - view.height(), 0));
    if (grow.width() == 0 && grow.height() == 0)
        return;
    // Grown about its centre, where the window was placed.
    QRect r(pos() - QPoint(grow.width() / 2, grow.height() / 2), size() + grow);
    const QScreen* screen = this->screen();
    if (screen) {
        const QRect avail = screen->availableGeometry();
        const QSize frame = frameGeometry().size() - size();
        r.setSize(r.size().boundedTo(avail.size() - frame));
        r.moveRight(std::min(r.right(), avail.right() - frame.width()));
        r.moveBottom(std::min(r.bottom(), avail.bottom() - frame.height()));
        r.moveLeft(std::max(r.left(), avail.left()));
        r.moveTop(std::max(r.top(), avail.top()));
    }
    setGeometry(r);
    relayout();
}

QScrollArea* PlotDialog::scrollingPlot(const QString& objectName, PaintBox* plot)
{
    auto* area = new QScrollArea;
    area->setObjectName(objectName);
    area->setWidget(plot);
    area->setWidgetResizable(false);
    area->setBackgroundRole(QPalette::Window);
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
