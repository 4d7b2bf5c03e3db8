#pragma once
// The specimen preview plot of the landmark dialogs: a paint box that draws
// through its dialog's routine into a cached picture, the rubber band shown
// over that picture, the marker and arrow routines, the specimen selector,
// and "Copy plot".

#include "shell/plot_geometry.h"

#include <QGroupBox>
#include <QImage>
#include <QWidget>

#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QMenu;
class QMimeData;
class QPainter;
class QToolButton;

namespace marlix::ui {

/// The drawing surface. Every change of data calls `invalidate()`; the
/// dialog's routine then draws the whole plot once into a cached picture.
class PaintBox : public QWidget {
    Q_OBJECT
public:
    /// Draws the plot on `p`, whose surface is `size` pixels large.
    using PaintFn = std::function<void(QPainter& p, QSize size)>;

    explicit PaintBox(QWidget* parent = nullptr);

    void setPaintFn(PaintFn fn) { paintFn_ = std::move(fn); }
    /// The mapping the dialog draws with (its pixels are where the landmarks are).
    void setMapping(const PlotMapping* m) { mapping_ = m; }
    const PlotMapping* mapping() const { return mapping_; }
    /// Draws the plot again at the next paint.
    void invalidate();

    /// Erases the band drawn last and, when `show` is true, shows a new one
    /// from (x1, y1) to (x2, y2). The band inverts the pixels under it, as a
    /// line drawn with the inverting raster operation would.
    void RubberBand(int x1, int y1, int x2, int y2, bool show);
    /// A line drawn over the plot until the next invalidate (the yellow
    /// line to a chosen semilandmark, the red dashed line of a popup).
    void setHighlight(std::function<void(QPainter&)> fn);

    /// The plot as it is on screen, band and highlight included.
    QImage picture();
    /// The plot alone, rendered afresh.
    QImage plotImage() const;
    /// The plot as SVG (vector) text.
    QByteArray plotSvg() const;

signals:
    void mousePressed(QMouseEvent* e);
    void mouseMoved(QMouseEvent* e);
    void mouseReleased(QMouseEvent* e);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void ensureCache();
    QImage composed();

    PaintFn paintFn_;
    const PlotMapping* mapping_ = nullptr;
    QImage cache_;
    bool stale_ = true;
    marlix::RubberBand band_;
    bool bandShown_ = false;
    std::function<void(QPainter&)> highlight_;
};

/// The landmark marker: a circle of radius `r` around `at` in the painter's
/// pen and brush, then `label` (when not empty) with its top-left corner at
/// (x + r, y - r), no background.
void DrawLandmarkMarker(QPainter& p, PixelPoint at, int r, const QString& label);

/// A line from (x1, y1) to (x2, y2) with an arrow head at (x2, y2).
void DrawArrowLine(QPainter& p, int width, Qt::PenStyle style, const QColor& colour, double maxHeadLength,
                   int x1, int y1, int x2, int y2);

/// The white background over `area`, drawn before anything else.
void FillBackground(QPainter& p, const QRect& area);

/// Gives `w` the plot's white background, so that room around a plot
/// smaller than `w` reads as part of it.
void usePlotBackground(QWidget* w);

/// Puts the picture on the clipboard as SVG and as a bitmap.
void CopyPlotToClipboard(const PaintBox& box);
/// The same data as CopyPlotToClipboard places (the tests read it back).
QMimeData* plotMimeData(const PaintBox& box);

/// Where a popup opened by a right click at (x, y) on the paint box goes:
/// (x + the window's left, y + the window's top), both of the outer window.
QPoint popupPosition(const QWidget* dialog, int x, int y);

/// The up-down control: two arrow buttons stepping a position within a range.
class UpDown : public QWidget {
    Q_OBJECT
public:
    explicit UpDown(QWidget* parent = nullptr);
    void setRange(int min, int max);
    void setPosition(int v);
    int position() const { return position_; }
    int minimum() const { return min_; }
    int maximum() const { return max_; }
    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

signals:
    /// The position changed by a click.
    void clicked(int position);

private:
    void step(int by);
    QToolButton* up_;
    QToolButton* down_;
    int min_ = 1;
    int max_ = 1;
    int position_ = 1;
};

/// "Preview": the edit and the up-down choosing the shown specimen, and the
/// label of its ID.
class PreviewSelector : public QGroupBox {
    Q_OBJECT
public:
    explicit PreviewSelector(QWidget* parent = nullptr);

    /// Range 1..count, position 1, text "1".
    void setSpecimenCount(int count);
    int current() const { return current_; }
    /// Shows "ID:" and `id` below the selector, the whole of it in the tool tip.
    void showSpecimenID(const std::string& id);
    /// Makes `v` current as typing it would.
    void setCurrentText(int v);

    QLineEdit* PreviewEdit;
    UpDown* PreviewUpDown;
    QLabel* SpecIDLab;

signals:
    /// The shown specimen changed to `specimen` (1-based).
    void specimenChanged(int specimen);

public:
    /// Applies the edit's text: empty does nothing, a number outside
    /// 1..count or a text that is not a number beeps and changes nothing.
    void PreviewEditChange();

private:
    int count_ = 0;
    int current_ = 0;
};

/// "Try reducing the window height to make more of image visible at once."
QLabel* makeReduceLabel();

}  // namespace marlix::ui
