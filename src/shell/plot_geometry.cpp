/*
 * Maps specimen coordinates to paint-box pixels and works out hits, arrow heads and drag lines
 * from pixel positions. setLandmarks starts a new plot and extend may widen its extent; a fit must
 * follow, because only the fits set the scale and box and refresh the pixels that HitLandmark
 * searches. HitSegment, ArrowHeadPoints and RubberBand do not use the mapping.
 */
#include "shell/plot_geometry.h"

#include "model/numerics.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdlib>

namespace marlix {

namespace {

constexpr int kLandmarkReach = 6;
constexpr int kSegmentReach = 7;

}  // namespace

int RoundPixel(double v)
{
    // Converting NaN, an infinity or an out-of-range double to int is undefined, so these cases
    // are settled before the cast.
    if (!std::isfinite(v))
        return 0;
    const double r = std::nearbyint(v);  // default rounding mode: ties to even
    if (r >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (r <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(r);
}

void PlotMapping::setLandmarks(std::vector<Tcoords> points)
{
    points_ = std::move(points);
    extra_.clear();
    computeExtent();
    // Without pixels HitLandmark returns 0, so positions of the previous specimen cannot be hit
    // before the next fit.
    pixels_.clear();
    variant_ = Variant::None;
}

void PlotMapping::extend(const std::vector<Tcoords>& points)
{
    // Extra points add up over several calls until setLandmarks clears them.
    extra_.insert(extra_.end(), points.begin(), points.end());
    computeExtent();
}

void PlotMapping::computeExtent()
{
    bool first = true;
    auto widen = [&](const Tcoords& p) {
        // The first point sets both ends; starting from 0 would stretch the extent of points that
        // lie far from the origin.
        if (first) {
            xMin_ = xMax_ = p.x;
            yMin_ = yMax_ = p.y;
            first = false;
            return;
        }
        xMin_ = std::min(xMin_, p.x);
        xMax_ = std::max(xMax_, p.x);
        yMin_ = std::min(yMin_, p.y);
        yMax_ = std::max(yMax_, p.y);
    };
    for (const auto& p : points_)
        widen(p);
    for (const auto& p : extra_)
        widen(p);
    if (first) {
        xMin_ = xMax_ = yMin_ = yMax_ = 0;
    }
    xRange_ = xMax_ - xMin_;
    yRange_ = yMax_ - yMin_;
    const bool finite = std::isfinite(xRange_) && std::isfinite(yRange_);
    // Extra points alone are not drawable, but they can give a single landmark the extent it
    // needs.
    drawable_ = !points_.empty() && finite && (xRange_ > 0 || yRange_ > 0);
    // A flat specimen borrows the other range so that aspect and scale stay finite.
    if (drawable_ && xRange_ <= 0)
        xRange_ = yRange_;
    if (drawable_ && yRange_ <= 0)
        yRange_ = xRange_;
}

PlotBox PlotMapping::WidthDrivenFit(int dialogOuterWidth, int leftPanelWidth)
{
    variant_ = Variant::Width;
    box_ = {};
    if (!drawable_) {
        pixels_.clear();
        return box_;
    }
    box_.width = dialogOuterWidth - leftPanelWidth - 2 * marginX_;
    const double inner = box_.width - 2 * marginX_;
    box_.height = RoundPixel(inner / (xRange_ / yRange_)) + 2 * marginY_;
    // Rounding the height can make the two scales differ: with inner width 560 and ranges 3 and 1
    // the inner height is 187, the scales are 186.67 and 187, and 187 is used.
    scale_ = std::max(inner / xRange_, (box_.height - 2 * marginY_) / yRange_);
    mapLandmarks();
    return box_;
}

PlotBox PlotMapping::HeightDrivenFit(int rightPanelHeight)
{
    variant_ = Variant::Height;
    box_ = {};
    if (!drawable_) {
        pixels_.clear();
        return box_;
    }
    box_.height = rightPanelHeight - 2 * marginY_;
    // With a panel height of 440, margins of 10 and ranges 3 and 2, the box is 420 high, 400 of it
    // inside the margins, and 600 + 20 = 620 wide.
    box_.width = RoundPixel((box_.height - 2 * marginY_) * (xRange_ / yRange_)) + 2 * marginX_;
    scale_ = (box_.width - 2 * marginX_) / xRange_;
    mapLandmarks();
    return box_;
}

PlotBox PlotMapping::AspectDrivenFit(int panelWidth, int panelHeight)
{
    variant_ = Variant::Aspect;
    box_ = {};
    if (!drawable_) {
        pixels_.clear();
        return box_;
    }
    // Equal ranges count as flat and fill the width.
    if (yRange_ / xRange_ <= 1) {
        box_.topAligned = true;
        box_.width = panelWidth;
        scale_ = (box_.width - 2 * marginX_) / xRange_;
        box_.height = RoundPixel(yRange_ * scale_) + 2 * marginY_;
    } else {
        box_.topAligned = false;
        box_.height = panelHeight;
        scale_ = (box_.height - 2 * marginY_) / yRange_;
        box_.width = RoundPixel(xRange_ * scale_) + 2 * marginX_;
    }
    mapLandmarks();
    return box_;
}

PixelPoint PlotMapping::toPixel(double x, double y) const
{
    // This variant measures y down from the top margin, the others up from the bottom margin, so
    // those need box_.height set before any point is mapped.
    if (variant_ == Variant::Aspect)
        return {RoundPixel((x - xMin_) * scale_) + marginX_, RoundPixel(scale_ * (yMax_ - y)) + marginY_};
    return {RoundPixel(scale_ * (x - xMin_)) + marginX_,
            box_.height - marginY_ - RoundPixel(scale_ * (y - yMin_))};
}

void PlotMapping::mapLandmarks()
{
    pixels_.resize(points_.size());
    for (std::size_t i = 0; i < points_.size(); ++i)
        pixels_[i] = toPixel(points_[i].x, points_[i].y);
}

int PlotMapping::HitLandmark(int X, int Y) const
{
    for (std::size_t i = 0; i < pixels_.size(); ++i) {
        // The sum is taken in long long because pixels clamped to the int limits would overflow
        // int. An offset of (4, 2) hits, (4, 3) does not; the lowest index wins, not the nearest
        // landmark.
        const long long d = std::llabs(static_cast<long long>(pixels_[i].x) - X) +
                            std::llabs(static_cast<long long>(pixels_[i].y) - Y);
        if (d <= kLandmarkReach)
            return static_cast<int>(i) + 1;
    }
    return 0;
}

bool HitSegment(PixelPoint a, PixelPoint b, int X, int Y)
{
    const long long ax = a.x, ay = a.y, bx = b.x, by = b.y, x = X, y = Y;
    if (ax < bx && (x < ax - kSegmentReach || x > bx + kSegmentReach))
        return false;
    if (ay < by && (y < ay - kSegmentReach || y > by + kSegmentReach))
        return false;
    if (bx < ax && (x < bx - kSegmentReach || x > ax + kSegmentReach))
        return false;
    if (by < ay && (y < by - kSegmentReach || y > ay + kSegmentReach))
        return false;
    const double dA = std::hypot(double(x - ax), double(y - ay));
    const double dB = std::hypot(double(x - bx), double(y - by));
    const double dAB = std::hypot(double(bx - ax), double(by - ay));
    // The detour over the point is 0 on the segment and grows away from it. Beside the middle of a
    // horizontal 100-pixel segment, 18 pixels off gives 6.3 and hits, 20 gives 7.7 and misses.
    return std::fabs(dA + dB - dAB) < kSegmentReach;
}

ArrowHead ArrowHeadPoints(int x1, int y1, int x2, int y2, double maxHeadLength)
{
    ArrowHead result;
    const double dx = double(x2) - x1;
    const double dyUp = double(y1) - y2;  // screen y turned upwards
    double head = std::hypot(dx, dyUp) / 4;
    if (maxHeadLength < head)
        head = maxHeadLength;
    // A 12-pixel line gives exactly 3 and so no head; a 16-pixel line gives 4, unless
    // maxHeadLength is smaller.
    if (!(head > 3))
        return result;
    const double a = VectorAngle(dx, dyUp);
    constexpr double twoPi = 6.283185307179586;
    // The two offsets lie equally far on either side of pi, so both points fall behind the tip,
    // symmetrical about the line.
    double a1 = a + 3.5903916041026207;
    double a2 = a + 2.6927937030769655;
    if (a1 > twoPi)
        a1 -= twoPi;
    if (a2 > twoPi)
        a2 -= twoPi;
    result.hasHead = true;
    result.p1 = {x2 + RoundPixel(head * std::cos(a1)), y2 - RoundPixel(head * std::sin(a1))};
    result.p2 = {x2 + RoundPixel(head * std::cos(a2)), y2 - RoundPixel(head * std::sin(a2))};
    return result;
}

RubberBand::Step RubberBand::update(int x1, int y1, int x2, int y2, bool show)
{
    Step step;
    // An end at (0, 0) counts as no line, the state before the first draw and after a hide.
    if ((from_.x != 0 || from_.y != 0) && (to_.x != 0 || to_.y != 0)) {
        step.erase = true;
        step.eraseFrom = from_;
        step.eraseTo = to_;
    }
    if (show) {
        step.draw = true;
        step.drawFrom = {x1, y1};
        step.drawTo = {x2, y2};
        from_ = step.drawFrom;
        to_ = step.drawTo;
    } else {
        // Forgetting the line keeps the next update from erasing it again, which would invert it
        // back onto the plot.
        from_ = {};
        to_ = {};
    }
    return step;
}

}  // namespace marlix
