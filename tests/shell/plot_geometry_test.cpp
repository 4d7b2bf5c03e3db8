/*
 * Checks the arithmetic behind a landmark plot: scaling a specimen into a pixel box, finding the
 * landmark or segment near a pixel, and shaping arrow heads and rubber bands. A PlotMapping takes
 * its margins first, then landmarks, optionally extra points through extend, and then a fit, which
 * sets the scale and the pixels that the hit test uses. Pixel y grows downwards, so specimen y is
 * flipped.
 */
#include "shell/plot_geometry.h"

#include <gtest/gtest.h>

namespace {

using marlix::PixelPoint;
using marlix::PlotBox;
using marlix::PlotMapping;

std::vector<marlix::Tcoords> rectangle10x5()
{
    return {{0, 0}, {10, 0}, {10, 5}, {0, 5}};
}

TEST(PlotMapping, FittingVariantsSizeTheBoxAndMapPixels)
{
    // The box is extent times scale plus both margins: 10 * 22 + 2 * 20 = 260 wide and 5 * 22 + 2
    // * 12 = 134 high. The origin lands at y = 134 - 12 = 122.
    PlotMapping width(20, 12);
    width.setLandmarks(rectangle10x5());
    EXPECT_EQ(width.WidthDrivenFit(400, 100), (PlotBox{260, 134, true}));
    EXPECT_DOUBLE_EQ(width.scale(), 22);
    EXPECT_EQ(width.pixels()[0], (PixelPoint{20, 122}));
    EXPECT_EQ(width.pixels()[2], (PixelPoint{240, 12}));

    PlotMapping height(25, 25);
    height.setLandmarks(rectangle10x5());
    EXPECT_EQ(height.HeightDrivenFit(300), (PlotBox{450, 250, true}));
    EXPECT_DOUBLE_EQ(height.scale(), 40);
    EXPECT_EQ(height.pixels()[2], (PixelPoint{425, 25}));

    // Width limits this fit: (300 - 50) / 10 = 25, so the height is 5 * 25 + 50 = 175. The tall
    // specimen below is limited by height: (250 - 50) / 10 = 20.
    PlotMapping flat(25, 25);
    flat.setLandmarks(rectangle10x5());
    EXPECT_EQ(flat.AspectDrivenFit(300, 400), (PlotBox{300, 175, true}));
    EXPECT_EQ(flat.pixels()[0], (PixelPoint{25, 150}));
    EXPECT_EQ(flat.pixels()[2], (PixelPoint{275, 25}));

    PlotMapping tall(25, 25);
    tall.setLandmarks({{0, 0}, {5, 10}});
    EXPECT_EQ(tall.AspectDrivenFit(300, 250), (PlotBox{150, 250, false}));
    EXPECT_DOUBLE_EQ(tall.scale(), 20);
    EXPECT_EQ(tall.pixels()[1], (PixelPoint{125, 25}));
}

TEST(PlotMapping, ExtendWidensTheExtentForOutputPoints)
{
    PlotMapping m(25, 25);
    m.setLandmarks(rectangle10x5());
    // The extra point widens the extent but is no landmark, so the pixel list keeps its four
    // entries.
    m.extend({{-10, 0}});
    EXPECT_DOUBLE_EQ(m.xMin(), -10);
    EXPECT_DOUBLE_EQ(m.xRange(), 20);
    m.AspectDrivenFit(300, 400);
    EXPECT_EQ(m.pixels().size(), 4u);
    EXPECT_EQ(m.toPixel(-10, 0).x, 25);
}

TEST(PlotMapping, DegenerateSpecimensDrawNothingOrAFlatPlot)
{
    PlotMapping none(20, 12);
    none.setLandmarks({});
    EXPECT_FALSE(none.isDrawable());
    EXPECT_EQ(none.WidthDrivenFit(400, 100), PlotBox{});
    EXPECT_EQ(none.HitLandmark(0, 0), 0);

    PlotMapping one(25, 25);
    one.setLandmarks({{3, 4}});
    EXPECT_FALSE(one.isDrawable());
    one.HeightDrivenFit(300);
    EXPECT_TRUE(one.pixels().empty());

    // With equal y values the y range is 0 and cannot supply a scale; the fit must still give a
    // positive width.
    PlotMapping line(25, 25);
    line.setLandmarks({{0, 2}, {10, 2}, {5, 2}});
    ASSERT_TRUE(line.isDrawable());
    const PlotBox box = line.HeightDrivenFit(300);
    EXPECT_GT(box.width, 0);
    EXPECT_EQ(line.pixels()[0].y, line.pixels()[1].y);
    EXPECT_LT(line.pixels()[0].x, line.pixels()[2].x);
}

TEST(PlotMapping, HitLandmarkUsesCityBlockReachOfSixAndLowestNumber)
{
    // Landmark 3 sits two pixels left of landmark 2, so their reaches overlap. Results count from
    // 1, with 0 for no hit, while pixels() counts from 0.
    PlotMapping m(0, 0);
    m.setLandmarks({{0, 0}, {100, 100}, {98, 100}});
    m.AspectDrivenFit(100, 100);  // scale 1, y flipped around yMax = 100
    ASSERT_EQ(m.pixels()[1], (PixelPoint{100, 0}));
    EXPECT_EQ(m.HitLandmark(103, 3), 2);   // 6 away
    EXPECT_EQ(m.HitLandmark(104, 3), 0);   // 7 away from 2, 9 from 3
    EXPECT_EQ(m.HitLandmark(97, 4), 3);    // 7 from 2, 5 from 3
    EXPECT_EQ(m.HitLandmark(99, 0), 2);    // both in reach: lower number wins
    EXPECT_EQ(m.HitLandmark(50, 50), 0);
}

// The numbers beside the cases are the distances to both ends minus the segment length: for (100,
// 69) that is 2 * 53.49 - 100 = 6.98. This hits and 7.70 misses, so the limit lies between them.
TEST(HitSegment, ToleranceZoneIsAnEllipseAroundTheSegment)
{
    struct Case { PixelPoint a, b; int x, y; bool hit; };
    const Case cases[] = {
        {{50, 50}, {150, 50}, 153, 50, true},    // 3 beyond the end: 6
        {{50, 50}, {150, 50}, 154, 50, false},   // 4 beyond: 8
        {{50, 50}, {150, 50}, 100, 69, true},    // beside the middle: 6.98
        {{50, 50}, {150, 50}, 100, 70, false},   // 7.70
        {{150, 50}, {50, 50}, 100, 69, true},    // either direction
        {{50, 50}, {150, 50}, 40, 50, false},    // outside the x box
        {{80, 10}, {80, 110}, 85, 60, true},     // vertical: only y box and distances
        {{80, 10}, {80, 110}, 80, 120, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(marlix::HitSegment(c.a, c.b, c.x, c.y), c.hit);
    }
}

TEST(ArrowHead, ShortArrowsHaveNoHeadAndLongOnesAreCapped)
{
    EXPECT_FALSE(marlix::ArrowHeadPoints(0, 0, 12, 0, 100).hasHead);  // 12/4 = 3
    EXPECT_TRUE(marlix::ArrowHeadPoints(0, 0, 13, 0, 100).hasHead);

    // Pointing right: the head opens backwards, symmetric about the shaft.
    const auto right = marlix::ArrowHeadPoints(0, 50, 100, 50, 10);
    ASSERT_TRUE(right.hasHead);
    EXPECT_EQ(right.p1, (PixelPoint{91, 54}));
    EXPECT_EQ(right.p2, (PixelPoint{91, 46}));

    // Pointing up on the screen (y decreasing).
    const auto up = marlix::ArrowHeadPoints(50, 100, 50, 0, 8);
    ASSERT_TRUE(up.hasHead);
    EXPECT_EQ(up.p1.y, 7);
    EXPECT_EQ(up.p2.y, 7);
    EXPECT_EQ(up.p1.x + up.p2.x, 100);
}

TEST(RubberBand, ErasesThePreviousBandBeforeDrawingTheNext)
{
    marlix::RubberBand band;
    auto s = band.update(10, 10, 20, 20, true);
    EXPECT_FALSE(s.erase);
    EXPECT_TRUE(s.draw);
    s = band.update(10, 10, 30, 25, true);
    EXPECT_TRUE(s.erase);
    EXPECT_EQ(s.eraseTo, (PixelPoint{20, 20}));
    EXPECT_EQ(s.drawTo, (PixelPoint{30, 25}));
    // Switching off erases the last band and clears the start point, so a second such call has
    // nothing left to erase.
    s = band.update(0, 0, 0, 0, false);
    EXPECT_TRUE(s.erase);
    EXPECT_FALSE(s.draw);
    EXPECT_EQ(band.from(), PixelPoint{});
    s = band.update(0, 0, 0, 0, false);
    EXPECT_FALSE(s.erase);
}

}  // namespace
