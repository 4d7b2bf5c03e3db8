/*
 * Draws a plot through a callback into a cached image and lays a highlight and an inverting rubber
 * band over copies of it. invalidate() or a resize marks the cache stale, the next paint rebuilds
 * it in ensureCache(), and composed() adds the overlays, so moving the band costs a copy instead
 * of a new plot. The bitmap and SVG exports run the same callback afresh, without the overlays.
 * The specimen selector at the end keeps its edit, arrows and current number in step and reports
 * changes through specimenChanged().
 */
#include "plotwidget.h"

#include "ui/qtext.h"
#include "ui/qtplatform.h"
#include "ui/widgets.h"

#include "model/numerics.h"
#include "model/platform.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgGenerator>
#include <QToolButton>
#include <QVBoxLayout>

#include <charconv>

namespace marlix::ui {

PaintBox::PaintBox(QWidget* parent) : QWidget(parent)
{
    setObjectName("PaintBox");
    setMouseTracking(true);
    // Qt then leaves out its own background erase, so paintEvent() must cover the whole widget;
    // the cached image has the widget's size for that.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PaintBox::invalidate()
{
    stale_ = true;
    // The highlight belongs to the plot being replaced. The band is kept, because only
    // RubberBand() changes it.
    highlight_ = nullptr;
    update();
}

void PaintBox::resizeEvent(QResizeEvent* e)
{
    stale_ = true;
    QWidget::resizeEvent(e);
}

void PaintBox::ensureCache()
{
    // At least 1 by 1, since a painter cannot open on an empty image: a widget of 0 by 40 gets an
    // image of 1 by 40.
    const QSize s = size().expandedTo(QSize(1, 1));
    if (!stale_ && cache_.size() == s)
        return;
    cache_ = QImage(s, QImage::Format_RGB32);
    cache_.fill(palette().color(QPalette::Window));
    if (paintFn_) {
        QPainter p(&cache_);
        paintFn_(p, s);
    }
    stale_ = false;
}

QImage PaintBox::composed()
{
    ensureCache();
    if (!bandShown_ && !highlight_)
        return cache_;
    // The overlays go on a deep copy, so they leave no trace in the cache and vanish once they are
    // switched off.
    QImage frame = cache_.copy();
    QPainter p(&frame);
    if (highlight_)
        highlight_(p);
    if (bandShown_) {
        // Each pixel under the band shows its inverse; erasing restores the
        // plot, as drawing the line twice with the inverting operation does.
        p.setCompositionMode(QPainter::RasterOp_NotDestination);
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(band_.from().x, band_.from().y, band_.to().x, band_.to().y);
    }
    return frame;
}

void PaintBox::paintEvent(QPaintEvent*)
{
    const QImage frame = composed();
    QPainter p(this);
    p.drawImage(0, 0, frame);
}

void PaintBox::RubberBand(int x1, int y1, int x2, int y2, bool show)
{
    // Only the draw flag is needed: each frame starts from the cached plot, so the former band
    // needs no erasing stroke.
    const marlix::RubberBand::Step step = band_.update(x1, y1, x2, y2, show);
    bandShown_ = step.draw;
    update();
}

void PaintBox::setHighlight(std::function<void(QPainter&)> fn)
{
    highlight_ = std::move(fn);
    update();
}

QImage PaintBox::picture()
{
    return composed();
}

QImage PaintBox::plotImage() const
{
    const QSize s = size().expandedTo(QSize(1, 1));
    QImage image(s, QImage::Format_RGB32);
    image.fill(Qt::white);
    if (paintFn_) {
        QPainter p(&image);
        paintFn_(p, s);
    }
    return image;
}

QByteArray PaintBox::plotSvg() const
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    const QSize s = size().expandedTo(QSize(1, 1));
    svg.setSize(s);
    svg.setViewBox(QRect(QPoint(0, 0), s));
    svg.setTitle("Marlix plot");
    {
        // The inner block ends the painter before the buffer is read, because the generator writes
        // out the document when painting ends.
        QPainter p(&svg);
        if (paintFn_)
            paintFn_(p, s);
    }
    return buffer.data();
}

void PaintBox::mousePressEvent(QMouseEvent* e)
{
    emit mousePressed(e);
}

void PaintBox::mouseMoveEvent(QMouseEvent* e)
{
    emit mouseMoved(e);
}

void PaintBox::mouseReleaseEvent(QMouseEvent* e)
{
    emit mouseReleased(e);
}

void DrawLandmarkMarker(QPainter& p, PixelPoint at, int r, const QString& label)
{
    // Both corners belong to the rectangle: at x 10 with r 3 it runs from 7 to 13, seven pixels
    // centred on 10.
    p.drawEllipse(QRect(QPoint(at.x - r, at.y - r), QPoint(at.x + r, at.y + r)));
    if (label.isEmpty())
        return;
    // The label's top-left corner sits at (x + r, y - r).
    const QFontMetrics fm = p.fontMetrics();
    // drawText() takes the baseline, hence the ascent: y 50, r 3 and ascent 10 give baseline 57
    // and a top edge at 47.
    p.drawText(QPoint(at.x + r, at.y - r + fm.ascent()), label);
}

void DrawArrowLine(QPainter& p, int width, Qt::PenStyle style, const QColor& colour, double maxHeadLength,
                   int x1, int y1, int x2, int y2)
{
    p.setPen(QPen(colour, width, style));
    p.drawLine(x1, y1, x2, y2);
    const ArrowHead head = ArrowHeadPoints(x1, y1, x2, y2, maxHeadLength);
    if (!head.hasHead)
        return;
    p.drawLine(head.p1.x, head.p1.y, x2, y2);
    p.drawLine(x2, y2, head.p2.x, head.p2.y);
}

void FillBackground(QPainter& p, const QRect& area)
{
    p.fillRect(area, Qt::white);
}

QMimeData* plotMimeData(const PaintBox& box)
{
    // Made without a parent, so it is the caller's to free; the clipboard takes it over in
    // CopyPlotToClipboard().
    auto* data = new QMimeData;
    data->setData("image/svg+xml", box.plotSvg());
    data->setImageData(box.plotImage());
    return data;
}

void CopyPlotToClipboard(const PaintBox& box)
{
    QApplication::clipboard()->setMimeData(plotMimeData(box));
}

void usePlotBackground(QWidget* w)
{
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::Base, Qt::white);
    w->setPalette(palette);
    w->setBackgroundRole(QPalette::Window);
    w->setAutoFillBackground(true);
}

QPoint popupPosition(const QWidget* dialog, int x, int y)
{
    const QRect outer = dialog->frameGeometry();
    return {x + outer.left(), y + outer.top()};
}

UpDown::UpDown(QWidget* parent) : QWidget(parent)
{
    up_ = new QToolButton;
    up_->setArrowType(Qt::UpArrow);
    up_->setObjectName("Up");
    down_ = new QToolButton;
    down_->setArrowType(Qt::DownArrow);
    down_->setObjectName("Down");
    for (QToolButton* b : {up_, down_}) {
        b->setAutoRepeat(true);
        b->setFixedSize(18, 11);
    }
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(up_);
    l->addWidget(down_);
    connect(up_, &QToolButton::clicked, this, [this] { step(1); });
    connect(down_, &QToolButton::clicked, this, [this] { step(-1); });
}

void UpDown::setRange(int min, int max)
{
    min_ = min;
    // An inverted range shrinks to min alone, as std::clamp() needs its low bound not above its
    // high one.
    max_ = std::max(min, max);
    position_ = std::clamp(position_, min_, max_);
}

void UpDown::setPosition(int v)
{
    position_ = std::clamp(v, min_, max_);
}

void UpDown::step(int by)
{
    const int next = std::clamp(position_ + by, min_, max_);
    if (next == position_)
        return;
    position_ = next;
    emit clicked(position_);
}

PreviewSelector::PreviewSelector(QWidget* parent) : QGroupBox("Preview", parent)
{
    setObjectName("PreviewBox");
    PreviewEdit = new QLineEdit("1");
    PreviewEdit->setObjectName("PreviewEdit");
    PreviewEdit->setToolTip("Specimen to display in preview");
    PreviewEdit->setMaximumWidth(60);
    PreviewUpDown = new UpDown;
    PreviewUpDown->setObjectName("PreviewUpDown");
    PreviewUpDown->setToolTip("Change specimen");
    // IDs can be longer than any panel: cut at the end, whole in the tool tip.
    SpecIDLab = new ElidedLabel({}, Qt::ElideRight);
    SpecIDLab->setObjectName("SpecIDLab");
    SpecIDLab->setToolTip("Specimen ID code");
    auto* row = new QHBoxLayout;
    row->setSpacing(1);
    row->addWidget(PreviewEdit);
    row->addWidget(PreviewUpDown);
    row->addStretch();
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(6, 4, 6, 4);
    l->addLayout(row);
    l->addWidget(SpecIDLab);
    connect(PreviewEdit, &QLineEdit::textChanged, this, [this] { PreviewEditChange(); });
    connect(PreviewUpDown, &UpDown::clicked, this, [this](int v) {
        current_ = v;
        emit specimenChanged(v);
        // A changed text runs PreviewEditChange(), which accepts the same number and emits
        // specimenChanged() again, so handlers must bear a repeat.
        PreviewEdit->setText(QString::number(v));
    });
}

void PreviewSelector::showSpecimenID(const std::string& id)
{
    const QString text = "ID:" + toQString(id);
    SpecIDLab->setText(text);
    SpecIDLab->setToolTip("Specimen ID code\n" + text);
}

void PreviewSelector::setSpecimenCount(int count)
{
    count_ = count;
    PreviewUpDown->setRange(1, std::max(1, count));
    PreviewUpDown->setPosition(1);
    current_ = count > 0 ? 1 : 0;
    // Blocked, so the reset emits no specimenChanged() and, with a count of 0, does not beep at
    // the text 1.
    const QSignalBlocker block(PreviewEdit);
    PreviewEdit->setText("1");
}

void PreviewSelector::setCurrentText(int v)
{
    const QString text = QString::number(v);
    // Setting an equal text emits no textChanged, so the edit is applied directly.
    if (PreviewEdit->text() == text)
        PreviewEditChange();
    else
        PreviewEdit->setText(text);
}

void PreviewSelector::PreviewEditChange()
{
    const QByteArray text = PreviewEdit->text().trimmed().toLatin1();
    if (text.isEmpty())
        return;
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The parse must use up the whole text: 12a stops at the a and is refused, as are a leading
    // plus and a number too large for int.
    if (ec != std::errc() || end != text.data() + text.size() || v < 1 || v > count_) {
        platform().beep();
        return;
    }
    current_ = v;
    PreviewUpDown->setPosition(v);
    emit specimenChanged(v);
}

QLabel* makeReduceLabel()
{
    auto* l = new QLabel("Try reducing the window height to make more of image visible at once.");
    l->setObjectName("ReduceLabel");
    l->setWordWrap(true);
    // Hidden explicitly, so that showing the parent does not show it as well.
    l->setVisible(false);
    return l;
}

}  // namespace marlix::ui
