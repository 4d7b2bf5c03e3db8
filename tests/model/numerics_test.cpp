/*
 * Checks matrix products, LU decomposition, inversion, least squares, sorting with an index, and
 * VectorAngle. make builds a matrix from nested lists and expectMatrix compares one with such
 * lists. InvertMatrix and SolveLeastSquares must report a singular matrix with the text of LUDCMP.
 * Small cases have results that can be worked out by hand; the large random one is judged by its
 * residual and also counts the events a RecordingPlatform receives during long work.
 */
#include "model/numerics.h"
#include "model/platform.h"
#include "support/errors.h"
#include "support/recording_platform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace marlix {
namespace {

using test::messageOf;

// The first row sets the number of columns, so the other rows must be at least as long. An empty
// list gives a matrix of 0 by 0, without touching rows[0].
Tmatrix make(const std::vector<std::vector<double>>& rows, std::string comment = "M")
{
    Tmatrix m(std::move(comment), Rectangular, static_cast<int>(rows.size()),
              rows.empty() ? 0 : static_cast<int>(rows[0].size()));
    for (int i = 1; i <= m.nRows(); ++i)
        for (int j = 1; j <= m.nCols(); ++j)
            m.Putij(i, j, rows[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)]);
    return m;
}

void expectMatrix(const Tmatrix& m, const std::vector<std::vector<double>>& rows, double tol = 1e-12)
{
    // ASSERT leaves only this function, before cells out of range are read; the calling test goes
    // on.
    ASSERT_EQ(m.nRows(), static_cast<int>(rows.size()));
    for (int i = 1; i <= m.nRows(); ++i) {
        ASSERT_EQ(m.nCols(), static_cast<int>(rows[static_cast<std::size_t>(i - 1)].size()));
        for (int j = 1; j <= m.nCols(); ++j)
            EXPECT_NEAR(m.Getij(i, j), rows[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)], tol)
                << i << "," << j;
    }
}

TEST(Numerics, Products)
{
    const Tmatrix A = make({{1, 2, 3}, {4, 5, 6}});
    const Tmatrix B = make({{1, 0}, {0, 1}, {2, -1}});
    std::unique_ptr<Tmatrix> C;
    // The first cell is 1*1 + 2*0 + 3*2 = 7, the last 4*0 + 5*1 + 6*(-1) = -1.
    MultAB(A, B, C);
    EXPECT_EQ(C->comment(), "A*B=C");
    EXPECT_EQ(C->kind(), Rectangular);
    expectMatrix(*C, {{7, -1}, {16, -1}});

    std::unique_ptr<Tmatrix> D;
    MultAtB(A, A, D);
    EXPECT_EQ(D->comment(), "At*B=C");
    expectMatrix(*D, {{17, 22, 27}, {22, 29, 36}, {27, 36, 45}});

    std::unique_ptr<Tmatrix> E;
    MultAtA(A, E);
    EXPECT_EQ(E->comment(), "At*A=C");
    expectMatrix(*E, {{17, 22, 27}, {22, 29, 36}, {27, 36, 45}});

    // An existing result is written into; a packed one keeps one triangle.
    auto packed = std::make_unique<Tmatrix>("mine", HalfdSymmetric, 3, 3);
    // The result is 3 by 3 but the target keeps only six cells, so (1,3) is read from the cell of
    // (3,1). The target's own comment stays too.
    MultAtA(A, packed);
    EXPECT_EQ(packed->comment(), "mine");
    EXPECT_EQ(packed->Getij(1, 3), 27);
}

TEST(Numerics, ProductErrors)
{
    const Tmatrix A = make({{1, 2, 3}, {4, 5, 6}});
    std::unique_ptr<Tmatrix> C;
    // A*B needs as many columns in A as rows in B, here 3 against 2. The sizes are checked before
    // a result is created, so C stays null.
    EXPECT_EQ(messageOf([&] { MultAB(A, A, C); }), "Matrix operation (A*B) not defined");
    EXPECT_EQ(C, nullptr);
    const Tmatrix B = make({{1}, {2}, {3}});
    EXPECT_EQ(messageOf([&] { MultAtB(A, B, C); }), "Matrix operation (At*B) not defined");
    EXPECT_EQ(C, nullptr);

    auto small = std::make_unique<Tmatrix>("small", Rectangular, 2, 1);
    // The result is 3 by 3 and the target 2 by 1: (1,1) fits, (1,2) is the first that does not.
    EXPECT_EQ(messageOf([&] { MultAtA(A, small); }), "subscript out of bounds in\nTMatrix.Putij: 1 2. comment = small");
}

TEST(Numerics, InvertKnownMatrices)
{
    std::unique_ptr<Tmatrix> inv;
    const Tmatrix A = make({{4, 7}, {2, 6}}, "A");
    // The determinant is 4*6 - 7*2 = 10, so the inverse is {6, -7; -2, 4} divided by 10. The input
    // must stay as it was.
    InvertMatrix(A, inv);
    EXPECT_EQ(inv->comment(), "A-inverse");
    expectMatrix(*inv, {{0.6, -0.7}, {-0.2, 0.4}});
    expectMatrix(A, {{4, 7}, {2, 6}});

    Tmatrix swap = make({{0, 1}, {1, 0}});
    std::unique_ptr<Tmatrix> swapInv;
    InvertMatrix(swap, swapInv);
    expectMatrix(*swapInv, {{0, 1}, {1, 0}});
    TiVect indx(2);
    double d = 0;
    // The zero at (1,1) cannot be a pivot, so rows 1 and 2 change places. indx records the row
    // taken at each step, 2 and then 2, and d turns to -1 for one exchange.
    LUDCMP(swap, 2, indx, d);
    EXPECT_EQ(d, -1);
    EXPECT_EQ(indx.geti(1), 2);
    EXPECT_EQ(indx.geti(2), 2);

    // A packed symmetric matrix is inverted as the full matrix it stands for.
    Tmatrix sym("S", HalfdSymmetric, 2, 2);
    sym.Putij(1, 1, 2);
    sym.Putij(2, 1, 1);
    sym.Putij(2, 2, 1);
    std::unique_ptr<Tmatrix> symInv;
    InvertMatrix(sym, symInv);
    expectMatrix(*symInv, {{1, -1}, {-1, 2}});
}

TEST(Numerics, SingularMatrices)
{
    const std::string singular = "LUDCMP: Problem in calculation - matrix is singular";
    std::unique_ptr<Tmatrix> inv;
    // A row of zeros, caught before anything changes.
    EXPECT_EQ(messageOf([&] { InvertMatrix(make({{1, 2}, {0, 0}}), inv); }), singular);
    EXPECT_EQ(inv, nullptr);
    // LUDCMP works in the matrix it is given, so the caller's own matrix is needed here to see
    // that a refusal leaves it alone.
    Tmatrix zeroRow = make({{1, 2}, {0, 0}});
    TiVect indx(2);
    double d = 0;
    EXPECT_EQ(messageOf([&] { LUDCMP(zeroRow, 2, indx, d); }), singular);
    expectMatrix(zeroRow, {{1, 2}, {0, 0}});
    // Dependent rows leave a column without any pivot.
    EXPECT_EQ(messageOf([&] { InvertMatrix(make({{1, 2}, {2, 4}}), inv); }), singular);
    // Row 2 is twice row 1 but row 3 is independent, so the missing pivot shows only in the last
    // column.
    EXPECT_EQ(messageOf([&] { InvertMatrix(make({{1, 2, 3}, {2, 4, 6}, {1, 0, 1}}), inv); }), singular);
}

TEST(Numerics, LeastSquaresStraightLine)
{
    const Tmatrix X = make({{1, 0}, {1, 1}, {1, 2}});
    const Tmatrix Y = make({{1}, {3}, {5}});
    auto B = std::make_unique<Tmatrix>("old", Rectangular, 5, 5);
    // The points lie on y = 1 + 2x; the column of ones in X gives the constant. Unlike the
    // products, this replaces an existing target: the 5 by 5 "old" becomes 2 by 1.
    SolveLeastSquares(X, Y, B);
    EXPECT_EQ(B->comment(), "A*B=C");
    expectMatrix(*B, {{1}, {2}});

    std::unique_ptr<Tmatrix> untouched;
    // The second column is twice the first, so Xt*X is {3, 6; 6, 12} with determinant 0, and the
    // target is not created.
    const Tmatrix collinear = make({{1, 2}, {1, 2}, {1, 2}});
    EXPECT_EQ(messageOf([&] { SolveLeastSquares(collinear, Y, untouched); }),
              "LUDCMP: Problem in calculation - matrix is singular");
    EXPECT_EQ(untouched, nullptr);
}

TEST(Numerics, LargeRandomSystemSolvedByResidual)
{
    test::RecordingPlatform recorder;
    const int n = 420;
    // The fixed seed repeats the same numbers on each run with the same standard library.
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> dist(-1, 1);
    Tmatrix A("random", Rectangular, n, n);
    TVect b(n);
    for (int i = 1; i <= n; ++i) {
        b.Puti(i, dist(rng));
        for (int j = 1; j <= n; ++j)
            A.Putij(i, j, dist(rng));
    }
    // LUDCMP overwrites its matrix with the factors, so it gets a copy; A is needed again for the
    // residual.
    Tmatrix lu("lu", Rectangular, n, n);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
            lu.Putij(i, j, A.Getij(i, j));
    TiVect indx(n);
    double d = 0;
    LUDCMP(lu, n, indx, d);
    // lubksb replaces the right side by the solution, so b is kept apart for the check.
    TVect x = b;
    recorder.events = 0;
    lubksb(lu, n, indx, x, recorder);
    EXPECT_EQ(recorder.events, 2);  // rows 200 and 400 of the forward pass

    double worst = 0;
    for (int i = 1; i <= n; ++i) {
        // r adds up to row i of A*x - b, which would be 0 for an exact solution.
        double r = -b.geti(i);
        for (int j = 1; j <= n; ++j)
            r += A.Getij(i, j) * x.geti(j);
        worst = std::max(worst, std::fabs(r));
    }
    EXPECT_LT(worst, 1e-9);

    std::unique_ptr<Tmatrix> inv;
    recorder.events = 0;
    InvertMatrix(A, inv, recorder);
    // Every column's solve (two each) and columns 200 and 400 of the inversion.
    EXPECT_EQ(recorder.events, 2 * n + 2);
    std::unique_ptr<Tmatrix> product;
    recorder.events = 0;
    MultAB(A, *inv, product, recorder);
    EXPECT_EQ(recorder.events, 2);
    double offIdentity = 0;
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
            offIdentity = std::max(offIdentity, std::fabs(product->Getij(i, j) - (i == j ? 1 : 0)));
    EXPECT_LT(offIdentity, 1e-9);
}

TEST(Numerics, IndexSortDescending)
{
    TVect values(4);
    TiVect index(4);
    const double v[] = {0.3, 0.9, 0.1, 0.5};
    for (int i = 1; i <= 4; ++i) {
        values.Puti(i, v[i - 1]);
        index.Puti(i, i);
    }
    // Both vectors are rearranged together. The index started as 1 to 4, so afterwards its first
    // element, 2, tells that the largest value stood second.
    IndexSort(values, index, 4);
    const double sorted[] = {0.9, 0.5, 0.3, 0.1};
    const int order[] = {2, 4, 1, 3};
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(values.geti(i), sorted[i - 1]);
        EXPECT_EQ(index.geti(i), order[i - 1]);
    }

    TVect one(1);
    TiVect oneIndex(1);
    one.Puti(1, 5);
    // A 7 is no position in a vector of one, which shows that index entries are carried along and
    // not computed.
    oneIndex.Puti(1, 7);
    IndexSort(one, oneIndex, 1);
    EXPECT_EQ(one.geti(1), 5);
    EXPECT_EQ(oneIndex.geti(1), 7);

    // Only the first n elements take part.
    TVect part(3);
    TiVect partIndex(3);
    part.Puti(1, 1);
    part.Puti(2, 2);
    part.Puti(3, 99);
    // With n = 2 the 99 is left in third place, although it would come first if it took part.
    IndexSort(part, partIndex, 2);
    EXPECT_EQ(part.geti(1), 2);
    EXPECT_EQ(part.geti(3), 99);
}

TEST(Numerics, IndexSortOrderOfEqualValues)
{
    // Equal values end in the order the heapsort leaves them.
    TVect values(5);
    TiVect index(5);
    const double v[] = {1, 2, 1, 2, 1};
    for (int i = 1; i <= 5; ++i) {
        values.Puti(i, v[i - 1]);
        index.Puti(i, i);
    }
    IndexSort(values, index, 5);
    std::string order;
    for (int i = 1; i <= 5; ++i) {
        order += std::to_string(index.geti(i));
        EXPECT_EQ(values.geti(i), i <= 2 ? 2 : 1);
    }
    // A stable sort would give "24135". Results that depend on the order of ties change if the
    // sorting method does.
    EXPECT_EQ(order, "24351");
}

TEST(Numerics, VectorAngle)
{
    const double pi = std::numbers::pi;
    struct Case {
        double dx, dy, expected;
    };
    // The arguments are dx, then dy, the reverse of atan2. Results lie above -pi and up to pi, so
    // (-1, 0) gives pi. A vector of zero length gives -pi/2, where atan2 would give 0.
    const Case cases[] = {
        {0, 0, -pi / 2}, {0, 1, pi / 2},        {0, -2, -pi / 2},   {-1, 0, pi},
        {-1, -1, -3 * pi / 4}, {1, 1, pi / 4}, {-1, 1, 3 * pi / 4}, {2, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(VectorAngle(c.dx, c.dy), c.expected, 1e-15) << c.dx << "," << c.dy;
}

}  // namespace
}  // namespace marlix
