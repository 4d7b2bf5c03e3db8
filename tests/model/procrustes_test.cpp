// Procrustes superimposition: copies of one shape, a case worked by hand,
// 3-D (planar too), reflections, and the outlier verdicts on planted faults.

#include "model/procrustes.h"
#include "model/shape_outliers.h"
#include "model/specimen_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace marlix {
namespace {

using Points = std::vector<double>;

/// A similarity transform of `shape` (n x dims): rotation (angle about z in
/// 2-D; about the axis (1, 2, 3) then about x in 3-D), scale, translation.
Points Transformed(const Points& shape, int dims, double angle, double scale, double dx, double dy, double dz = 0)
{
    Points out(shape.size());
    const double c = std::cos(angle), s = std::sin(angle);
    for (std::size_t j = 0; j < shape.size() / static_cast<std::size_t>(dims); ++j) {
        const double* p = &shape[j * static_cast<std::size_t>(dims)];
        double* q = &out[j * static_cast<std::size_t>(dims)];
        if (dims == 2) {
            q[0] = scale * (c * p[0] - s * p[1]) + dx;
            q[1] = scale * (s * p[0] + c * p[1]) + dy;
        } else {
            // Rodrigues about the unit axis a, then a turn about x.
            const double n = std::sqrt(14.0);
            // The axis (1, 2, 3) has length sqrt(1 + 4 + 9), so dividing by sqrt 14 gives the unit
            // vector the formula needs.
            const double a[3] = {1 / n, 2 / n, 3 / n};
            const double dot = a[0] * p[0] + a[1] * p[1] + a[2] * p[2];
            const double cr[3] = {a[1] * p[2] - a[2] * p[1], a[2] * p[0] - a[0] * p[2], a[0] * p[1] - a[1] * p[0]};
            double r[3];
            for (int d = 0; d < 3; ++d)
                r[d] = p[d] * c + cr[d] * s + a[d] * dot * (1 - c);
            // The second turn uses a different angle about a different axis, so the 3-D cases are
            // not limited to rotations about one fixed line.
            const double c2 = std::cos(0.7 * angle), s2 = std::sin(0.7 * angle);
            q[0] = scale * r[0] + dx;
            q[1] = scale * (c2 * r[1] - s2 * r[2]) + dy;
            q[2] = scale * (s2 * r[1] + c2 * r[2]) + dz;
        }
    }
    return out;
}

// Packs the shapes one after another, landmark by landmark, in the order given; that order is the
// configuration index the tests use later. Lengths are not checked, so each shape must hold
// landmarks * dims values.
Configurations Make(int landmarks, int dims, const std::vector<Points>& shapes)
{
    Configurations c;
    c.landmarks = landmarks;
    c.dims = dims;
    for (const Points& s : shapes)
        c.coords.insert(c.coords.end(), s.begin(), s.end());
    return c;
}

/// Residual of `a` fitted onto `b` (both n x dims): zero when they are one
/// shape up to position, size and rotation.
double ShapeDifference(const Points& a, Points b, int dims)
{
    // Both arrays must have the same length, because n is taken from a alone.
    const int n = static_cast<int>(a.size()) / dims;
    Points x(a);
    double cb[3] = {0, 0, 0};
    // Only b is centred here, which is why it is taken by value. The copy of a goes to FitOnto at
    // its own position, size and rotation, and taking those out is left to the fit.
    for (int j = 0; j < n; ++j)
        for (int d = 0; d < dims; ++d)
            cb[d] += b[static_cast<std::size_t>(j * dims + d)] / n;
    for (int j = 0; j < n; ++j)
        for (int d = 0; d < dims; ++d)
            b[static_cast<std::size_t>(j * dims + d)] -= cb[d];
    // FitOnto overwrites x with the fitted coordinates, so the loop below compares x with the
    // centred b directly.
    FitOnto(x.data(), b.data(), n, dims);
    double ss = 0, size = 0;
    for (std::size_t q = 0; q < x.size(); ++q) {
        ss += (x[q] - b[q]) * (x[q] - b[q]);
        size += b[q] * b[q];
    }
    // Dividing by the size of b makes the result relative, so one tolerance serves shapes of any
    // scale. A b with all landmarks on one point would give a division by zero.
    return std::sqrt(ss / size);
}

/// Signed area (2-D) or the sign of the first non-zero triple product (3-D):
/// what a rotation keeps and a reflection turns over.
double Handedness(const double* p, int n, int dims)
{
    if (dims == 2) {
        double area = 0;
        // The shoelace sum is not halved, so it is twice the area: a unit square taken
        // anticlockwise gives 2. The tests use only its sign. The modulo closes the outline from
        // the last landmark back to the first.
        for (int j = 0; j < n; ++j) {
            const int k = (j + 1) % n;
            area += p[j * 2] * p[k * 2 + 1] - p[k * 2] * p[j * 2 + 1];
        }
        return area;
    }
    // Only landmarks 1 to 4 enter the product, so p must hold at least 12 values, and four
    // coplanar landmarks give 0. For kSkull3D the edges from landmark 1 are (3, 0, 1), (1, 2, 0)
    // and (2, 1, 3), giving 3 * 6 - 0 + 1 * (1 - 4) = 15, far enough from 0 for its sign to be
    // reliable.
    const double* o = p;
    const double a[3] = {p[3] - o[0], p[4] - o[1], p[5] - o[2]};
    const double b[3] = {p[6] - o[0], p[7] - o[1], p[8] - o[2]};
    const double c[3] = {p[9] - o[0], p[10] - o[1], p[11] - o[2]};
    return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
}

const Points kWing2D = {0, 0, 4, 1, 7, 3, 9, 2, 6, -1, 3, -2, 1, -1};                 // 7 landmarks
const Points kSkull3D = {0, 0, 0, 3, 0, 1, 1, 2, 0, 2, 1, 3, -1, 1, 2, 0.5, 3, 1};     // 6 landmarks
// Every z is 0, so the cross-covariance in a 3-D fit loses a rank and the rotation has to be
// completed without help from the third axis.
const Points kPlate3D = {0, 0, 0, 4, 0, 0, 4, 2, 0, 1, 3, 0, 0, 1, 0};                  // planar, 5 landmarks

TEST(GeneralizedProcrustes, CopiesOfOneShapeGiveThatShapeAndZeroDistances)
{
    struct Case {
        const char* name;
        const Points* shape;
        int dims;
    };
    const Case cases[] = {{"2-D", &kWing2D, 2}, {"3-D", &kSkull3D, 3}, {"3-D planar", &kPlate3D, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = static_cast<int>(c.shape->size()) / c.dims;
        // The copies differ only in rotation, scale (2, 0.1, 55 and 1) and position, all of which
        // the superimposition must remove.
        const Configurations input =
            Make(n, c.dims,
                 {Transformed(*c.shape, c.dims, 0.3, 2.0, 10, -5, 1), Transformed(*c.shape, c.dims, 2.5, 0.1, -3, 4, 7),
                  Transformed(*c.shape, c.dims, -1.2, 55.0, 0, 0, -2), Transformed(*c.shape, c.dims, 3.1, 1.0, 1, 1, 1)});
        const ProcrustesFit fit = GeneralizedProcrustes(input);
        EXPECT_TRUE(fit.converged);
        EXPECT_LT(ShapeDifference(fit.consensus, *c.shape, c.dims), 1e-9);
        // The consensus is expected at unit centroid size, so its squared coordinates sum to 1.
        double size = 0;
        for (double v : fit.consensus)
            size += v * v;
        EXPECT_NEAR(size, 1.0, 1e-12);
        for (std::size_t s = 0; s < input.count(); ++s) {
            EXPECT_NEAR(fit.distances[s], 0.0, 1e-9);
            for (int j = 0; j < n; ++j)
                EXPECT_NEAR(fit.landmarkDistance(s, j), 0.0, 1e-9);
        }
        // Centroid sizes are those of the input before scaling: copies 2 and 1 were scaled by 55
        // and 0.1, and 55 / 0.1 = 550.
        EXPECT_NEAR(fit.centroidSizes[2] / fit.centroidSizes[1], 550.0, 1e-6);
    }
}

TEST(GeneralizedProcrustes, SquareAndRectangleWorkedByHand)
{
    // Unit-size square a = (+-1, +-1) / (2 sqrt 2) and rectangle b =
    // (+-2, +-1) / (2 sqrt 5): cos(a, b) = 3 / sqrt 10, the consensus is
    // (a + b) / |a + b| and both lie sqrt(2 - 2 cos(theta / 2)) from it,
    // each landmark a quarter of that in squares.
    const Points square = {1, 1, -1, 1, -1, -1, 1, -1};
    const Points rectangle = {2, 1, -2, 1, -2, -1, 2, -1};
    // The rectangle is turned, enlarged and shifted first, so the hand-worked values hold only if
    // the fit takes all three out again.
    const ProcrustesFit fit =
        GeneralizedProcrustes(Make(4, 2, {square, Transformed(rectangle, 2, 0.5, 3.0, 7, -2)}));
    // In numbers, theta is about 0.3218 and cos(theta / 2) about 0.98709, so both distances should
    // be about 0.1607. They are equal because the mean direction halves the angle between two unit
    // vectors.
    const double theta = std::acos(3 / std::sqrt(10.0));
    const double expected = std::sqrt(2 - 2 * std::cos(theta / 2));
    EXPECT_NEAR(fit.distances[0], expected, 1e-12);
    EXPECT_NEAR(fit.distances[1], expected, 1e-12);
    // A quarter of the squared distance per landmark means half the distance after the root. The
    // arguments are zero-based: the rectangle's third landmark.
    EXPECT_NEAR(fit.landmarkDistance(1, 2), expected / 2, 1e-12);
    const double ax = 1 / (2 * std::sqrt(2.0)), bx = 2 / (2 * std::sqrt(5.0)), by = 1 / (2 * std::sqrt(5.0));
    // The length of a + b for unit vectors is sqrt(1 + 1 + 2 cos(a, b)), with cos(a, b) = 3 / sqrt
    // 10.
    const double norm = std::sqrt(2 + 2 * 3 / std::sqrt(10.0));
    // The first configuration sets the orientation: no rotation here.
    EXPECT_NEAR(fit.consensus[0], (ax + bx) / norm, 1e-12);
    EXPECT_NEAR(fit.consensus[1], (ax + by) / norm, 1e-12);
    // Element 5 is the y of the third landmark, (-1, -1) in the square and (-2, -1) in the
    // rectangle, hence the minus sign.
    EXPECT_NEAR(fit.consensus[5], -(ax + by) / norm, 1e-12);
}

TEST(GeneralizedProcrustes, MirrorImageIsRotatedNeverFlipped)
{
    struct Case {
        const char* name;
        const Points* shape;
        int dims;
    };
    const Case cases[] = {{"2-D", &kWing2D, 2}, {"3-D", &kSkull3D, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = static_cast<int>(c.shape->size()) / c.dims;
        // The copy is moved and scaled before its x is negated, so the fit meets a reflection
        // mixed with an ordinary similarity transform.
        Points mirror = Transformed(*c.shape, c.dims, 1.0, 2.0, 3, 3, 3);
        for (int j = 0; j < n; ++j)
            mirror[static_cast<std::size_t>(j * c.dims)] *= -1;
        // Two unchanged copies against one mirror image keep the consensus close to the original,
        // so the mirror image is the one left at a distance.
        const ProcrustesFit fit = GeneralizedProcrustes(Make(n, c.dims, {*c.shape, *c.shape, mirror}));
        EXPECT_GT(fit.distances[2], 0.1);
        // The products compare signs only. The fitted mirror image must still be opposite in hand
        // to the fitted original and, below, equal in hand to its own input. A fit that allowed a
        // rotation matrix with determinant -1 would fail both and bring the distance near 0.
        EXPECT_LT(Handedness(fit.aligned.configuration(0), n, c.dims) * Handedness(fit.aligned.configuration(2), n, c.dims),
                  0.0);
        EXPECT_GT(Handedness(mirror.data(), n, c.dims) * Handedness(fit.aligned.configuration(2), n, c.dims), 0.0);
    }
}

TEST(SingularValues3, RebuildsTheMatrixWithOrthogonalFactors)
{
    // The four matrices have rank 3, 2, 1 and 0. In the second, row 2 is twice row 1; in the
    // third, the single value 5 sits last and must be sorted to the front; the last is all zeros.
    // With missing rank, the columns of u and v that belong to zero singular values still have to
    // be filled with orthogonal unit vectors.
    const double cases[][9] = {
        {2, -1, 0, 4, 3, 1, 0.5, 0, 7}, {1, 2, 3, 2, 4, 6, 1, 1, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 5}, {}};
    for (const auto& m : cases) {
        double u[9], s[3], v[9];
        SingularValues3(m, u, s, v);
        EXPECT_GE(s[0], s[1]);
        EXPECT_GE(s[1], s[2]);
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) {
                double usv = 0, uu = 0, vv = 0;
                for (int k = 0; k < 3; ++k) {
                    // Matrices are stored by rows and singular vectors are columns, so this sums U
                    // S V^T at row a, column b. The next two sums are dot products of columns a
                    // and b of U and of V, which must give the identity.
                    usv += u[a * 3 + k] * s[k] * v[b * 3 + k];
                    uu += u[k * 3 + a] * u[k * 3 + b];
                    vv += v[k * 3 + a] * v[k * 3 + b];
                }
                EXPECT_NEAR(usv, m[a * 3 + b], 1e-12);
                EXPECT_NEAR(uu, a == b ? 1 : 0, 1e-12);
                EXPECT_NEAR(vv, a == b ? 1 : 0, 1e-12);
            }
    }
}

/// 20 copies of a 12-landmark outline, each landmark moved by up to +-0.02
/// (the outline spans about 2), placed and turned differently.
std::vector<Points> NoisyCopies()
{
    // A fixed seed and plain integer arithmetic give the same noise on every platform, unlike the
    // standard distributions, so the outlier verdicts cannot vary between runs. The unsigned
    // multiplication is meant to wrap.
    std::uint64_t state = 12345;
    const auto noise = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The shift keeps the top 53 bits and the divisor is 2^53, giving a value in [0, 1).
        // Subtracting 0.5 and multiplying by 0.04 moves it to [-0.02, 0.02).
        return (static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5) * 0.04;
    };
    Points shape;
    for (int j = 0; j < 12; ++j) {
        // The landmarks stand 30 degrees apart on an outline symmetric in both axes, so a mirror
        // image differs from it only in the direction the landmark order runs.
        const double t = 2 * std::numbers::pi * j / 12;
        shape.push_back(1.5 * std::cos(t) + 0.2 * std::cos(3 * t));
        shape.push_back(0.6 * std::sin(t));
    }
    std::vector<Points> copies;
    for (int s = 0; s < 20; ++s) {
        Points p = shape;
        for (double& v : p)
            v += noise();
        // Noise is added before the transform, so it is scaled with the copy and stays the same
        // size relative to each shape.
        copies.push_back(Transformed(p, 2, 0.1 * s, 1 + 0.05 * s, 2 * s, 10));
    }
    return copies;
}

TEST(FindOutliers, FindsExactlyThePlantedSwapMisplacedLandmarkAndMirrorImage)
{
    std::vector<Points> copies = NoisyCopies();
    // Coordinates are stored as x, y pairs, so landmark index 2 starts at element 4 and index 7 at
    // element 14. Both coordinates must change places, or two new points would arise instead of a
    // swap.
    std::swap(copies[4][2 * 2], copies[4][7 * 2]);  // landmarks 3 and 8 of specimen 5
    std::swap(copies[4][2 * 2 + 1], copies[4][7 * 2 + 1]);
    // This copy was enlarged by 1 + 0.05 * 11 = 1.55, so the shift is about 0.52 in units of the
    // original outline, against noise of at most 0.02.
    copies[11][5 * 2] += 0.8;  // landmark 6 of specimen 12
    for (std::size_t q = 0; q < copies[16].size(); q += 2)
        copies[16][q] = -copies[16][q];  // specimen 17 mirrored
    const ProcrustesFit fit = GeneralizedProcrustes(Make(12, 2, copies));
    const OutlierReport report = FindOutliers(fit);
    ASSERT_TRUE(report.judged);
    // One entry per planted fault and none for the other 17 copies; entries come in configuration
    // order, which the fixed positions below depend on.
    ASSERT_EQ(report.specimens.size(), 3u);

    const SpecimenOutliers& swapped = report.specimens[0];
    EXPECT_EQ(swapped.configuration, 4u);
    ASSERT_EQ(swapped.swaps.size(), 1u);
    EXPECT_EQ(swapped.swaps[0].firstIndex, 2);
    EXPECT_EQ(swapped.swaps[0].secondIndex, 7);
    // A recognised swap accounts for both displaced landmarks, so they are not reported again as
    // misplaced, and the specimen as a whole is not called far.
    EXPECT_TRUE(swapped.landmarks.empty());
    EXPECT_FALSE(swapped.isFar);

    const SpecimenOutliers& misplaced = report.specimens[1];
    EXPECT_EQ(misplaced.configuration, 11u);
    EXPECT_TRUE(misplaced.swaps.empty());
    ASSERT_EQ(misplaced.landmarks.size(), 1u);
    EXPECT_EQ(misplaced.landmarks[0].landmarkIndex, 5);
    EXPECT_GT(misplaced.landmarks[0].distance, misplaced.landmarks[0].limit);
    EXPECT_FALSE(misplaced.isFar);

    const SpecimenOutliers& mirrored = report.specimens[2];
    EXPECT_EQ(mirrored.configuration, 16u);
    EXPECT_TRUE(mirrored.isFar);
    EXPECT_TRUE(mirrored.looksMirrored);
    // Reflected, the specimen comes back within the limit that it exceeds as it stands, which is
    // what marks it as mirrored and not merely odd.
    EXPECT_LT(mirrored.mirroredDistance, report.distanceLimit);
}

TEST(FindOutliers, JudgesNothingInACleanSetOrATooSmallOne)
{
    const std::vector<Points> copies = NoisyCopies();
    const OutlierReport clean = FindOutliers(GeneralizedProcrustes(Make(12, 2, copies)));
    EXPECT_TRUE(clean.judged);
    EXPECT_TRUE(clean.specimens.empty());

    std::vector<Points> few(copies.begin(), copies.begin() + 7);
    // Even a gross displacement must go unreported here: seven configurations are too few to
    // judge, and judged is what tells that apart from a set without outliers.
    few[0][0] += 5;
    EXPECT_FALSE(FindOutliers(GeneralizedProcrustes(Make(12, 2, few))).judged);
}

TEST(CollectConfigurations, LeavesOutWhatCannotBeAlignedWithTheMostCommonForm)
{
    const auto shape = [](long long number, int dims, Points coords) {
        SpecimenShape s;
        s.number = number;
        s.dims = dims;
        s.coords = std::move(coords);
        return s;
    };
    // Specimens 1 and 6 are usable. Number 2 has two landmarks, 3 is three-dimensional, 4 has all
    // its landmarks on one point and 5 has a coordinate that is not a number.
    const std::vector<SpecimenShape> shapes = {
        shape(1, 2, {0, 0, 1, 0, 0, 1}), shape(2, 2, {0, 0, 1, 0}),        shape(3, 3, {0, 0, 0, 1, 0, 0, 0, 1, 0}),
        shape(4, 2, {2, 2, 2, 2, 2, 2}), shape(5, 2, {0, 0, 1, NAN, 0, 1}), shape(6, 2, {5, 5, 6, 5, 5, 7})};
    const ShapeSet set = CollectConfigurations(shapes);
    EXPECT_EQ(set.configurations.count(), 2u);
    // These are positions in the input vector, counted from 0, and not specimen numbers; they lead
    // from a configuration back to its specimen.
    EXPECT_EQ(set.shapes, (std::vector<std::size_t>{0, 5}));
    ASSERT_EQ(set.leftOut.size(), 4u);
    // Five specimens have 3 landmarks, but the count says 4 because the 3-D one is not included.
    // Specimens 4 and 5 do count towards the common form, although they are left out themselves.
    EXPECT_EQ(set.leftOut[0].reason, "2 landmarks, while 4 of 6 specimens have 3");
    EXPECT_EQ(set.leftOut[1].reason, "3 dimensions, while 5 of 6 specimens have 2");
    EXPECT_EQ(set.leftOut[2].reason, "all landmarks on one point");
    EXPECT_EQ(set.leftOut[3].reason, "a coordinate that is not a number");
}

TEST(CollectConfigurations, AnOddFirstSpecimenLeavesOnlyItselfOut)
{
    const auto shape = [](long long number, int dims, Points coords) {
        SpecimenShape s;
        s.number = number;
        s.dims = dims;
        s.coords = std::move(coords);
        return s;
    };
    std::vector<SpecimenShape> shapes = {shape(1, 2, {0, 0, 1, 0, 0, 1, 1, 1})};
    // Each shape gets a different last coordinate, so what they share is the form (3 landmarks, 2
    // dimensions) and not the coordinates.
    for (long long n = 2; n <= 4; ++n)
        shapes.push_back(shape(n, 2, {0, 0, 1, 0, 0, static_cast<double>(n)}));
    const ShapeSet set = CollectConfigurations(shapes);
    EXPECT_EQ(set.configurations.landmarks, 3);
    EXPECT_EQ(set.shapes, (std::vector<std::size_t>{1, 2, 3}));
    ASSERT_EQ(set.leftOut.size(), 1u);
    EXPECT_EQ(set.leftOut[0].shape, 0u);
    EXPECT_EQ(set.leftOut[0].reason, "4 landmarks, while 3 of 4 specimens have 3");

    // Equally common forms: the earlier one.
    const ShapeSet tie = CollectConfigurations({shapes[0], shapes[1]});
    EXPECT_EQ(tie.shapes, (std::vector<std::size_t>{0}));
    EXPECT_EQ(tie.leftOut[0].reason, "3 landmarks, while 1 of 2 specimens have 4");
}

}  // namespace
}  // namespace marlix
