#pragma once
// Window-free geometry of the specimen preview plot: mapping specimen
// coordinates to paint-box pixels in three fitting variants, hit tests,
// arrow heads and the rubber band's bookkeeping. The Qt widgets draw with
// what these return; tests need no window.

#include "model/lmkcnst.h"

#include <vector>

namespace marlix {

struct PixelPoint {
    int x = 0;
    int y = 0;
    bool operator==(const PixelPoint&) const = default;
};

/// Rounds to the nearest integer, ties to even, clamped to the int range.
int RoundPixel(double v);

/// Size and alignment the paint box takes after a fitting step.
struct PlotBox {
    int width = 0;
    int height = 0;
    bool topAligned = true;  // AspectDrivenFit only: aligned to the panel's top (else left)
    bool operator==(const PlotBox&) const = default;
};

/// Maps the landmarks of the specimen shown last to pixels. y grows upwards
/// on the screen. A specimen with no landmarks, or whose landmarks all
/// coincide, has no usable mapping: `isDrawable()` is false and nothing is
/// drawn. When only one range is zero (all landmarks on one horizontal or
/// vertical line) the other range stands in for it, giving a flat plot.
class PlotMapping {
public:
    PlotMapping(int marginX, int marginY) : marginX_(marginX), marginY_(marginY) {}

    /// Takes the landmarks (x, y) and computes the extent from them.
    void setLandmarks(std::vector<Tcoords> points);
    /// Widens the extent to cover further points (they are not hit-tested).
    void extend(const std::vector<Tcoords>& points);

    /// Width from the dialog, height from the aspect; scale is the larger fit.
    PlotBox WidthDrivenFit(int dialogOuterWidth, int leftPanelWidth);
    /// Height from the right-hand panel, width from the aspect.
    PlotBox HeightDrivenFit(int rightPanelHeight);
    /// Fills the panel's width (flat specimens) or its height (tall ones).
    PlotBox AspectDrivenFit(int panelWidth, int panelHeight);

    /// Pixel of a point under the last fit.
    PixelPoint toPixel(double x, double y) const;
    /// Pixel positions of the landmarks under the last fit, landmark i at [i-1].
    const std::vector<PixelPoint>& pixels() const { return pixels_; }

    /// First landmark (1-based) within city-block distance 6 of (X, Y); 0 if none.
    int HitLandmark(int X, int Y) const;

    bool isDrawable() const { return drawable_; }
    int landmarkCount() const { return static_cast<int>(points_.size()); }
    double xMin() const { return xMin_; }
    double xMax() const { return xMax_; }
    double yMin() const { return yMin_; }
    double yMax() const { return yMax_; }
    double xRange() const { return xRange_; }
    double yRange() const { return yRange_; }
    double scale() const { return scale_; }
    int marginX() const { return marginX_; }
    int marginY() const { return marginY_; }
    const PlotBox& box() const { return box_; }

private:
    enum class Variant { None, Width, Height, Aspect };
    void computeExtent();
    void mapLandmarks();

    int marginX_;
    int marginY_;
    std::vector<Tcoords> points_;
    std::vector<Tcoords> extra_;
    std::vector<PixelPoint> pixels_;
    double xMin_ = 0, xMax_ = 0, yMin_ = 0, yMax_ = 0;
    double xRange_ = 0, yRange_ = 0;
    double scale_ = 0;
    bool drawable_ = false;
    Variant variant_ = Variant::None;
    PlotBox box_;
};

/// True when (X, Y) lies in the 7-pixel tolerance zone around segment A-B.
bool HitSegment(PixelPoint a, PixelPoint b, int X, int Y);

/// The two outer points of an arrow head at (x2, y2); `hasHead` is false
/// when the head would be 3 pixels or shorter.
struct ArrowHead {
    bool hasHead = false;
    PixelPoint p1;
    PixelPoint p2;
};
ArrowHead ArrowHeadPoints(int x1, int y1, int x2, int y2, double maxHeadLength);

/// The line shown during a drag, drawn with the inverting raster operation
/// (drawing a line twice restores the plot). `update` says what to erase and
/// what to draw.
class RubberBand {
public:
    struct Step {
        bool erase = false;
        PixelPoint eraseFrom, eraseTo;
        bool draw = false;
        PixelPoint drawFrom, drawTo;
    };
    Step update(int x1, int y1, int x2, int y2, bool show);
    PixelPoint from() const { return from_; }
    PixelPoint to() const { return to_; }

private:
    PixelPoint from_;
    PixelPoint to_;
};

}  // namespace marlix
