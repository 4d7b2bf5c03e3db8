/*
 * Exercises TSpecimen, which keeps landmarks, curves, outlines and text fields together with
 * derived values (centroid, centroid size, ranges), and TdataList, which owns specimens. Derived
 * values are stored and not worked out on reading, so the tests call Centroids and MinMax before
 * relying on them. Size and position survive Normalize only if SaveOrigScale ran first, and
 * RestoreOrigScale then brings them back. Landmark, curve, point and axis subscripts start at 1,
 * list positions at 0.
 */
#include "model/lmkcomm.h"
#include "support/errors.h"

#include <gtest/gtest.h>

#include <cmath>

namespace marlix {
namespace {

using test::messageOf;

// Centroid size of the square below: each corner lies sqrt 2 from the centre (1, 1), so the
// squared distances sum to 4 * 2 = 8.
const double r8 = std::sqrt(8.0);

std::unique_ptr<TSpecimen> square()
{
    auto s = std::make_unique<TSpecimen>(4, 2);
    s->PutXY(1, {0, 0});
    s->PutXY(2, {2, 0});
    s->PutXY(3, {2, 2});
    s->PutXY(4, {0, 2});
    return s;
}

TEST(Specimen, CreateWithoutLandmarks)
{
    TSpecimen s(0, 2);
    // Without landmarks neither coordinate store exists, so the calls below must cope with null
    // stores and leave zeros, with no division by a count of 0.
    EXPECT_EQ(s.xy(), nullptr);
    EXPECT_EQ(s.xyz(), nullptr);
    EXPECT_EQ(s.Curves(), nullptr);
    EXPECT_EQ(s.OutlineList(), nullptr);
    EXPECT_EQ(s.baseY(), -1);
    s.Centroids();
    s.MinMax();
    EXPECT_EQ(s.Centroid(), Tcoords3{});
    EXPECT_EQ(s.csize(), 0);
    EXPECT_EQ(s.xMax(), 0);
    EXPECT_EQ(messageOf([&] { s.getXY3(1, 1); }), "subscript out of bounds in\nTSpecimen.GetXY3: 1 1");

    TSpecimen s3(2, 3);
    EXPECT_EQ(s3.xy(), nullptr);
    ASSERT_NE(s3.xyz(), nullptr);
    EXPECT_EQ(s3.xyz()->n(), 2);
}

TEST(Specimen, BoundMessages)
{
    auto s = square();
    s->CreateCurve(2);
    TSpecimen s3(2, 3);
    struct Case {
        std::string expected;
        std::string actual;
    };
    // Here s is 2-D with 4 landmarks and one curve of 2 points, and s3 is 3-D with 2 landmarks and
    // no curves. GetXY(1) fails on s3 although landmark 1 exists, because a 3-D specimen has no xy
    // store. Likewise axis 3 fails on s but is accepted on s3, where 4 is the first axis refused.
    const Case cases[] = {
        {"subscript out of bounds in\nTSpecimen.getXY: 5", messageOf([&] { s->GetXY(5); })},
        {"subscript out of bounds in\nTSpecimen.putXY: 0", messageOf([&] { s->PutXY(0, {}); })},
        {"subscript out of bounds in\nTSpecimen.getXY: 1", messageOf([&] { s3.GetXY(1); })},
        {"subscript out of bounds in\nTSpecimen.GetXY3: 1 3", messageOf([&] { s->getXY3(1, 3); })},
        {"subscript out of bounds in\nTSpecimen.putXY3: 5 1", messageOf([&] { s->putXY3(5, 1, 0); })},
        {"subscript out of bounds in\nTSpecimen.GetXY3: 1 4", messageOf([&] { s3.getXY3(1, 4); })},
        {"subscript out of bounds in\nTSpecimen.GetXYc: 0", messageOf([&] { s->GetXYc(0); })},
        {"subscript out of bounds in\nTSpecimen.GetNcurves: 2", messageOf([&] { s->GetNcurvesI(2); })},
        {"subscript out of bounds in\nTSpecimen.GetNcurves: 1", messageOf([&] { s3.GetNcurvesI(1); })},
        {"subscript out of bounds in\nTSpecimen.GetCXY: 1 3", messageOf([&] { s->getCXY(1, 3); })},
        {"subscript out of bounds in\nTSpecimen.PutCXY: 2 1", messageOf([&] { s->putCXY(2, 1, {}); })},
        {"subscript out of bounds in\nTSpecimen.GetCXY3: 1 1 3", messageOf([&] { s->GetCxy3(1, 1, 3); })},
        {"subscript out of bounds in\nTSpecimen.PutCXY3: 1 0 1", messageOf([&] { s->PutCxy3(1, 0, 1, 0); })},
        {"subscript out of bounds in\nTSpecimen.GetCXY: 1 1", messageOf([&] { s3.getCXY(1, 1); })},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected);

    s3.putXY3(2, 3, 6);
    EXPECT_EQ(s3.getXY3(2, 3), 6);
    // The arguments are curve, point, axis, value: the y of point 2 becomes 4 while its x stays 0.
    s->PutCxy3(1, 2, 2, 4);
    EXPECT_EQ(s->getCXY(1, 2), (Tcoords{0, 4}));
    EXPECT_EQ(s->GetNcurvesI(1), 2);
}

TEST(Specimen, CentroidsNormalizeAndRanges)
{
    auto s = square();
    s->Centroids();
    EXPECT_EQ(s->Centroid(), (Tcoords3{1, 1, 0}));
    EXPECT_DOUBLE_EQ(s->csize(), r8);
    // GetXYc gives the landmark relative to the stored centroid: (2, 2) - (1, 1). It therefore
    // depends on the Centroids call above.
    EXPECT_EQ(s->GetXYc(3), (Tcoords{1, 1}));
    EXPECT_EQ(s->MeanX(), 1);

    s->setScale(0.5);
    s->Normalize();
    const double a = 1 / r8;
    // Centred, each coordinate is 1 or -1, and dividing by the centroid size sqrt 8 makes the new
    // size 1.
    const Tcoords expected[] = {{-a, -a}, {a, -a}, {a, a}, {-a, a}};
    for (int i = 1; i <= 4; ++i) {
        EXPECT_NEAR(s->GetXY(i).x, expected[i - 1].x, 1e-12) << i;
        EXPECT_NEAR(s->GetXY(i).y, expected[i - 1].y, 1e-12) << i;
    }
    EXPECT_NEAR(s->csize(), 1, 1e-12);
    EXPECT_NEAR(s->xMin(), -a, 1e-12);
    EXPECT_NEAR(s->yMax(), a, 1e-12);
    EXPECT_NEAR(s->Centroid().x, 0, 1e-12);
    // Normalize clears the scale, since the original factor no longer applies to coordinates of
    // unit size.
    EXPECT_EQ(s->scale(), 0);
}

TEST(Specimen, SaveNormalizeRestoreGivesBackPositionAndSize)
{
    auto s = square();
    s->setScale(0.5);
    s->Centroids();
    // This must come after setScale and Centroids, whose results it saves, and before Normalize,
    // which overwrites them.
    s->SaveOrigScale();
    EXPECT_EQ(s->OrigScale(), 0.5);
    EXPECT_DOUBLE_EQ(s->OrigCsize(), r8);
    s->Normalize();
    s->RestoreOrigScale();
    const Tcoords expected[] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    for (int i = 1; i <= 4; ++i) {
        EXPECT_NEAR(s->GetXY(i).x, expected[i - 1].x, 1e-12) << i;
        EXPECT_NEAR(s->GetXY(i).y, expected[i - 1].y, 1e-12) << i;
    }
    EXPECT_EQ(s->Centroid(), (Tcoords3{1, 1, 0}));
    EXPECT_DOUBLE_EQ(s->csize(), r8);
    EXPECT_EQ(s->scale(), 0.5);
    EXPECT_NEAR(s->xMax(), 2, 1e-12);
    EXPECT_NEAR(s->yMin(), 0, 1e-12);
}

TEST(Specimen, ThreeDimensionalNormalizeRestore)
{
    TSpecimen s(3, 3);
    // The z values 3, -1 and 2 give the centroid 4 / 3 and the range -1 to 3 checked below.
    const Tcoords3 pts[] = {{1, 2, 3}, {4, 0, -1}, {0, 5, 2}};
    for (int i = 1; i <= 3; ++i)
        s.xyz()->PutXYZ(i, pts[i - 1]);
    s.Centroids();
    EXPECT_NEAR(s.Centroid().z, 4.0 / 3, 1e-12);
    s.SaveOrigScale();
    s.Normalize();
    EXPECT_NEAR(s.csize(), 1, 1e-12);
    EXPECT_NEAR(s.Centroid().z, 0, 1e-12);
    EXPECT_LT(s.zMin(), 0);
    s.RestoreOrigScale();
    for (int i = 1; i <= 3; ++i) {
        EXPECT_NEAR(s.getXY3(i, 1), pts[i - 1].x, 1e-12) << i;
        EXPECT_NEAR(s.getXY3(i, 2), pts[i - 1].y, 1e-12) << i;
        EXPECT_NEAR(s.getXY3(i, 3), pts[i - 1].z, 1e-12) << i;
    }
    EXPECT_NEAR(s.zMin(), -1, 1e-12);
    EXPECT_NEAR(s.zMax(), 3, 1e-12);

    // Reflect negates the last axis: z here, with y left alone, but y in the 2-D test further
    // down.
    s.Reflect();
    EXPECT_NEAR(s.getXY3(1, 3), -3, 1e-12);
    EXPECT_NEAR(s.getXY3(1, 2), 2, 1e-12);
}

TEST(Specimen, CoincidentLandmarksAreOnlyCentred)
{
    TSpecimen s(3, 2);
    for (int i = 1; i <= 3; ++i)
        s.PutXY(i, {5, -7});
    s.Centroids();
    EXPECT_EQ(s.csize(), 0);
    // With a centroid size of 0 there is nothing to divide by, so Normalize moves the landmarks to
    // the origin and leaves them unscaled.
    s.Normalize();
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(s.GetXY(i), (Tcoords{0, 0}));
    EXPECT_EQ(s.csize(), 0);
}

TEST(Specimen, MinMaxIncludesCurvePoints)
{
    auto s = square();
    Txy& curve = s->CreateCurve(2);
    curve.PutXY(1, {100, 1});
    curve.PutXY(2, {1, -3});
    // The curve supplies xMax and yMin, while xMin and yMax still come from the square, so both
    // sources must enter one range.
    s->MinMax();
    EXPECT_EQ(s->xMax(), 100);
    EXPECT_EQ(s->xMin(), 0);
    EXPECT_EQ(s->yMin(), -3);
    EXPECT_EQ(s->yMax(), 2);
    EXPECT_EQ(s->nCurves(), 1);
}

TEST(Specimen, MultAndReflect)
{
    auto s = square();
    s->Centroids();
    s->MinMax();
    // Mult scales the coordinates, the centroid size and the stored ranges together, but the
    // stored centroid stays as Centroids left it.
    s->Mult(2);
    EXPECT_EQ(s->GetXY(3), (Tcoords{4, 4}));
    EXPECT_DOUBLE_EQ(s->csize(), 2 * r8);
    EXPECT_EQ(s->xMax(), 4);
    EXPECT_EQ(s->yMax(), 4);
    EXPECT_EQ(s->Centroid(), (Tcoords3{1, 1, 0}));
    s->Reflect();
    EXPECT_EQ(s->GetXY(3), (Tcoords{4, -4}));
    // Reflect does not refresh the ranges: y now runs from -4 to 0 while the stored yMax is still
    // 4.
    EXPECT_EQ(s->yMax(), 4);
}

TEST(Specimen, KeepLandmarks)
{
    TSpecimen s(5, 2);
    for (int i = 1; i <= 5; ++i)
        s.PutXY(i, {i * 1.0, i * 10.0});
    // The argument is a set, so its order does not matter and 9, beyond the 5 landmarks, is
    // ignored. The survivors 2 and 4 close up to become 1 and 2, and the centroid is worked out
    // anew: (2 + 4) / 2 = 3 and (20 + 40) / 2 = 30.
    s.KeepLandmarks({4, 2, 9});
    EXPECT_EQ(s.nLM(), 2);
    EXPECT_EQ(s.xy()->n(), 2);
    EXPECT_EQ(s.GetXY(1), (Tcoords{2, 20}));
    EXPECT_EQ(s.GetXY(2), (Tcoords{4, 40}));
    EXPECT_EQ(s.Centroid(), (Tcoords3{3, 30, 0}));

    s.KeepLandmarks({});
    EXPECT_EQ(s.nLM(), 0);
    EXPECT_EQ(s.xy(), nullptr);
}

TEST(Specimen, KeepLandmarksAbove255)
{
    TSpecimen s(300, 3);
    for (int i = 1; i <= 300; ++i)
        s.xyz()->PutXYZ(i, {i * 1.0, 0, 0});
    TSetOfByte all;
    // The set has to take members above 255 in spite of its name; otherwise landmarks 256 to 300
    // would be lost.
    for (int i = 1; i <= 300; ++i)
        all.include(i);
    s.KeepLandmarks(all);
    ASSERT_EQ(s.nLM(), 300);
    EXPECT_EQ(s.getXY3(300, 1), 300);

    // 256 lies just past the range of a byte, where a wrapped subscript would turn into 0.
    s.KeepLandmarks({3, 256, 300});
    ASSERT_EQ(s.nLM(), 3);
    EXPECT_EQ(s.getXY3(1, 1), 3);
    EXPECT_EQ(s.getXY3(2, 1), 256);
    EXPECT_EQ(s.getXY3(3, 1), 300);
}

std::unique_ptr<TSpecimen> fullSpecimen()
{
    auto s = square();
    // The order matters: Centroids and setScale come before SaveOrigScale so that it saves real
    // values, and MinMax comes before the curve is added, so the ranges cover the square only.
    s->Centroids();
    s->MinMax();
    s->setScale(0.25);
    s->SaveOrigScale();
    s->setID("sp1");
    s->setComment("a comment");
    s->setVariables("SEX=F");
    s->setImageFn("img.jpg");
    s->setBaseX(3);
    s->setBaseY(4);
    s->CreateCurve(3).PutXY(3, {7, 8});
    auto outlines = std::make_unique<TOutlineList>();
    // Add takes ownership and returns a reference to the stored outline, which lets the radius be
    // written after the move.
    outlines->Add(std::make_unique<TOutline>(4, 1, 1, OutlineRadii, 2, 3)).putri(2, 9.5);
    s->setOutlineList(std::move(outlines));
    return s;
}

void expectSameSpecimen(const TSpecimen& a, const TSpecimen& b)
{
    EXPECT_EQ(a.nLM(), b.nLM());
    EXPECT_EQ(a.nDims(), b.nDims());
    // Both specimens must be 2-D with landmarks. The assertion guards the dereferences below, and
    // on failure it leaves this helper only, not the calling test.
    ASSERT_TRUE(a.xy() && b.xy());
    EXPECT_EQ(*a.xy(), *b.xy());
    EXPECT_EQ(a.csize(), b.csize());
    EXPECT_EQ(a.Centroid(), b.Centroid());
    EXPECT_EQ(a.xMin(), b.xMin());
    EXPECT_EQ(a.yMax(), b.yMax());
    ASSERT_EQ(a.nCurves(), b.nCurves());
    for (int i = 0; i < a.nCurves(); ++i)
        EXPECT_EQ((*a.Curves())[i], (*b.Curves())[i]);
    ASSERT_TRUE(a.OutlineList() && b.OutlineList());
    ASSERT_EQ(a.OutlineList()->Count(), b.OutlineList()->Count());
    EXPECT_EQ(*(*a.OutlineList())[0].radii(), *(*b.OutlineList())[0].radii());
    EXPECT_EQ((*a.OutlineList())[0].n(), (*b.OutlineList())[0].n());
    EXPECT_EQ(a.ImageFn(), b.ImageFn());
    EXPECT_EQ(a.scale(), b.scale());
    EXPECT_EQ(a.ID(), b.ID());
    EXPECT_EQ(a.comment(), b.comment());
    EXPECT_EQ(a.Variables(), b.Variables());
    EXPECT_EQ(a.OrigScale(), b.OrigScale());
    EXPECT_EQ(a.OrigCsize(), b.OrigCsize());
    EXPECT_EQ(a.FOrigCentroid, b.FOrigCentroid);
}

TEST(Specimen, CopyToIsDeepAndSkipsBaseValues)
{
    auto src = fullSpecimen();
    std::unique_ptr<TSpecimen> copy;
    src->CopyTo(copy);
    ASSERT_TRUE(copy);
    expectSameSpecimen(*src, *copy);
    // The source has base values 3 and 4; the copy keeps those of a new specimen.
    EXPECT_EQ(copy->baseX(), 0);
    EXPECT_EQ(copy->baseY(), -1);

    // Changing landmarks, a curve and an outline in the copy shows that none of the three stores
    // is shared with the source.
    copy->PutXY(1, {50, 50});
    copy->putCXY(1, 3, {0, 0});
    (*copy->OutlineList())[0].putri(1, 1);
    EXPECT_EQ(src->GetXY(1), (Tcoords{0, 0}));
    EXPECT_EQ(src->getCXY(1, 3), (Tcoords{7, 8}));
    EXPECT_EQ((*src->OutlineList())[0].getri(1), 0);

    // An empty pointer gets a new specimen, but an existing target is filled as it stands: with
    // room for 3 landmarks it refuses the fourth.
    auto small = std::make_unique<TSpecimen>(3, 2);
    EXPECT_EQ(messageOf([&] { src->CopyTo(small); }), "subscript out of bounds in\nTXY.putXY: 4");
}

TEST(SpecimenList, CopyToAndMoveBetweenLists)
{
    TdataList list;
    list.setAnyImages(true);
    list.Add(fullSpecimen());
    list.Add(std::make_unique<TSpecimen>(0, 2)).setID("empty");

    auto copy = std::make_unique<TdataList>();
    copy->Add(std::make_unique<TSpecimen>(1, 2));
    // The specimen already in the target is replaced and not added to, so the count becomes 2 and
    // not 3.
    list.CopyTo(copy);
    ASSERT_EQ(copy->Count(), 2);
    EXPECT_TRUE(copy->AnyImages());
    expectSameSpecimen(list[0], (*copy)[0]);
    EXPECT_EQ((*copy)[1].ID(), "empty");
    EXPECT_EQ((*copy)[1].xy(), nullptr);

    TdataList other;
    const TSpecimen* moved = &list[0];
    // Extract hands over ownership without copying, so the address stays the same, and the next
    // specimen moves up to position 0.
    other.Add(list.Extract(0));
    EXPECT_EQ(&other[0], moved);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list[0].ID(), "empty");
}

}  // namespace
}  // namespace marlix
