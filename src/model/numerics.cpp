/*
 * Multiplies, factors, inverts and solves matrices, sorts values together with an index, and gives
 * the angle of a plane vector. SolveLeastSquares chains the matrix code: MultAtA forms the normal
 * matrix, InvertMatrix factors a copy with LUDCMP and calls lubksb once per column, and MultAtB
 * and MultAB complete the product. lubksb needs the factors and row exchanges just as LUDCMP left
 * them. Sizes are checked ahead of the main loops, which can then use the unchecked get and ref.
 * Long loops call processEvents on every 200th row.
 */
#include "model/numerics.h"

#include "model/platform.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace marlix {

namespace {

constexpr int EventRows = 200;

inline void rowDone(int i, Platform& platform)
{
    if (i % EventRows == 0)
        platform.processEvents();
}

[[noreturn]] void singular()
{
    throw ElmkException("LUDCMP: Problem in calculation - matrix is singular");
}

// The first element a loop over rows 1..r and columns 1..c would reach
// outside the dimensions of `m`, or (0, 0) when all are inside.
std::pair<int, int> firstOutside(const Tmatrix& m, int r, int c)
{
    if (r < 1 || c < 1 || (m.nCols() >= c && m.nRows() >= r))
        return {0, 0};
    // Row 1 is walked first, so a missing column is met before a missing row: 3 x 3 asked of a 2 x
    // 2 matrix gives (1, 3).
    if (m.nCols() < c)
        return {1, m.nCols() + 1};
    return {m.nRows() + 1, 1};
}

// Fails with the bound message before anything is read or written.
void requireReadable(const Tmatrix& m, int r, int c)
{
    // The subscript is known to be outside, so the checked Getij throws here and its value is
    // never used.
    if (auto [i, j] = firstOutside(m, r, c); i != 0)
        (void)m.Getij(i, j);
}

void requireWritable(Tmatrix& m, int r, int c)
{
    if (auto [i, j] = firstOutside(m, r, c); i != 0)
        m.Putij(i, j, 0);
}

void requireFull(const Tmatrix& a)
{
    if (a.isPacked())
        throw ElmkException("LUDCMP: the matrix must be stored in full");
}

}  // namespace

void MultAB(const Tmatrix& A, const Tmatrix& B, std::unique_ptr<Tmatrix>& C, Platform& platform)
{
    if (A.nCols() != B.nRows())
        throw ElmkException("Matrix operation (A*B) not defined");
    const int r = A.nRows(), s = A.nCols(), t = B.nCols();
    if (!C)
        C = std::make_unique<Tmatrix>("A*B=C", Rectangular, r, t);
    // An existing C may be larger than the product; cells beyond r x t keep their values. C must
    // not be A or B, whose cells are still read while C is written.
    requireWritable(*C, r, t);
    Tmatrix& c = *C;
    for (int i = 1; i <= r; ++i) {
        for (int j = 1; j <= t; ++j) {
            double sum = 0;
            for (int k = 1; k <= s; ++k)
                sum += A.get(i, k) * B.get(k, j);
            c.ref(i, j) = sum;
        }
        rowDone(i, platform);
    }
}

void MultAtB(const Tmatrix& A, const Tmatrix& B, std::unique_ptr<Tmatrix>& C, Platform& platform)
{
    if (A.nRows() != B.nRows())
        throw ElmkException("Matrix operation (At*B) not defined");
    const int r = A.nRows(), s = A.nCols(), t = B.nCols();
    if (!C)
        C = std::make_unique<Tmatrix>("At*B=C", Rectangular, s, t);
    requireWritable(*C, s, t);
    Tmatrix& c = *C;
    for (int i = 1; i <= s; ++i) {
        for (int j = 1; j <= t; ++j) {
            double sum = 0;
            for (int k = 1; k <= r; ++k)
                sum += A.get(k, i) * B.get(k, j);
            c.ref(i, j) = sum;
        }
        rowDone(i, platform);
    }
}

void MultAtA(const Tmatrix& A, std::unique_ptr<Tmatrix>& C, Platform& platform)
{
    const int r = A.nRows(), s = A.nCols();
    if (!C)
        C = std::make_unique<Tmatrix>("At*A=C", Rectangular, s, s);
    requireWritable(*C, s, s);
    Tmatrix& c = *C;
    for (int i = 1; i <= s; ++i) {
        // The product is symmetric, so only j <= i is summed and each sum is stored on both sides
        // of the diagonal.
        for (int j = 1; j <= i; ++j) {
            double sum = 0;
            for (int k = 1; k <= r; ++k)
                sum += A.get(k, i) * A.get(k, j);
            c.ref(i, j) = sum;
            if (j != i)
                c.ref(j, i) = sum;
        }
        rowDone(i, platform);
    }
}

void LUDCMP(Tmatrix& a, int n, TiVect& indx, double& d)
{
    if (n < 1)
        return;
    requireFull(a);
    requireReadable(a, n, n);
    if (indx.n() < n)
        indx.Puti(indx.n() + 1, 0);

    std::vector<double> vv(static_cast<std::size_t>(n) + 1);
    d = 1;
    for (int i = 1; i <= n; ++i) {
        double big = 0;
        for (int j = 1; j <= n; ++j)
            big = std::max(big, std::fabs(a.get(i, j)));
        if (big == 0)
            singular();
        // Candidates are weighed against the largest element of their own row, so a row in large
        // units is not preferred. For rows (1, 1000) and (1, 1) the first column gives 0.001 and
        // 1, and row 2 becomes the pivot.
        vv[static_cast<std::size_t>(i)] = 1 / big;
    }
    auto idx = indx.data();
    for (int j = 1; j <= n; ++j) {
        // Above the diagonal the elements of the upper factor are final at once; each uses the
        // results already stored higher in this column, so i must ascend.
        for (int i = 1; i < j; ++i) {
            double sum = a.get(i, j);
            for (int k = 1; k < i; ++k)
                sum -= a.get(i, k) * a.get(k, j);
            a.ref(i, j) = sum;
        }
        double big = 0;
        int imax = 0;
        for (int i = j; i <= n; ++i) {
            double sum = a.get(i, j);
            for (int k = 1; k < j; ++k)
                sum -= a.get(i, k) * a.get(k, j);
            a.ref(i, j) = sum;
            const double dum = vv[static_cast<std::size_t>(i)] * std::fabs(sum);
            // The strict comparison keeps the upper row on a tie, and a NaN is never chosen.
            if (dum > big) {
                big = dum;
                imax = i;
            }
        }
        // No row has a non-zero candidate (or only NaN): there is no pivot.
        if (imax == 0)
            singular();
        if (j != imax) {
            for (int k = 1; k <= n; ++k)
                std::swap(a.ref(imax, k), a.ref(j, k));
            d = -d;
            // Row j is finished after this step, so only the scale of the row that moved down has
            // to be kept.
            vv[static_cast<std::size_t>(imax)] = vv[static_cast<std::size_t>(j)];
        }
        // Entry j is the row exchanged with row j at this step, not a finished permutation; lubksb
        // must replay the exchanges in the same order.
        idx[static_cast<std::size_t>(j - 1)] = imax;
        if (j < n) {
            if (a.get(j, j) == 0)
                a.ref(j, j) = 1e-20;
            const double dum = 1 / a.get(j, j);
            for (int i = j + 1; i <= n; ++i)
                a.ref(i, j) *= dum;
        }
    }
    if (a.get(n, n) == 0)
        a.ref(n, n) = 1e-20;
}

void lubksb(const Tmatrix& a, int n, const TiVect& indx, TVect& b, Platform& platform)
{
    if (n < 1)
        return;
    requireFull(a);
    requireReadable(a, n, n);
    if (indx.n() < n)
        (void)indx.geti(indx.n() + 1);
    if (b.n() < n)
        (void)b.geti(b.n() + 1);
    auto bv = b.data();
    auto iv = indx.data();
    auto B = [&](int i) -> double& { return bv[static_cast<std::size_t>(i - 1)]; };

    // f stays 0 until the first non-zero right-hand value, then marks its row. Leading zeros
    // contribute nothing, so the sums start at f, which saves work on the unit vectors of
    // InvertMatrix.
    int f = 0;
    for (int i = 1; i <= n; ++i) {
        const int p = iv[static_cast<std::size_t>(i - 1)];
        if (p < 1 || p > n)
            (void)b.geti(p);
        // Replays exchange i: row i takes the value from p, and the value displaced from i waits
        // at p for its later turn.
        double sum = B(p);
        B(p) = B(i);
        if (f != 0) {
            for (int j = f; j < i; ++j)
                sum -= a.get(i, j) * B(j);
        } else if (sum != 0) {
            f = i;
        }
        B(i) = sum;
        rowDone(i, platform);
    }
    // Back substitution runs upwards because row i needs the solved values i+1..n, which already
    // stand in b.
    for (int i = n; i >= 1; --i) {
        double sum = B(i);
        for (int j = i + 1; j <= n; ++j)
            sum -= a.get(i, j) * B(j);
        B(i) = sum / a.get(i, i);
    }
}

void InvertMatrix(const Tmatrix& A, std::unique_ptr<Tmatrix>& Ainv, Platform& platform)
{
    const int n = A.nRows();
    // The work copy, index and vector are owned here, so they are released
    // whether or not an error passes.
    Tmatrix temp("temp", Rectangular, n, n);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
            temp.ref(i, j) = A.Getij(i, j);
    TiVect indx(n);
    double d = 0;
    // One factorisation serves all columns. A singular matrix raises here, before Ainv is created
    // or written.
    LUDCMP(temp, n, indx, d);
    if (!Ainv)
        Ainv = std::make_unique<Tmatrix>(A.comment() + "-inverse", Rectangular, A.nCols(), A.nRows());
    requireWritable(*Ainv, n, n);
    TVect col(n);
    auto cv = col.data();
    for (int i = 1; i <= n; ++i) {
        // lubksb overwrote col with the previous solution, so it is reset to unit vector i;
        // solving for that gives column i of the inverse.
        std::fill(cv.begin(), cv.end(), 0.0);
        cv[static_cast<std::size_t>(i - 1)] = 1;
        lubksb(temp, n, indx, col, platform);
        for (int j = 1; j <= n; ++j)
            Ainv->ref(j, i) = cv[static_cast<std::size_t>(j - 1)];
        rowDone(i, platform);
    }
}

void SolveLeastSquares(const Tmatrix& X, const Tmatrix& Y, std::unique_ptr<Tmatrix>& B, Platform& platform)
{
    std::unique_ptr<Tmatrix> C;
    MultAtA(X, C, platform);
    std::unique_ptr<Tmatrix> Cinv;
    InvertMatrix(*C, Cinv, platform);
    C.reset();
    std::unique_ptr<Tmatrix> D;
    MultAtB(X, Y, D, platform);
    std::unique_ptr<Tmatrix> result;
    MultAB(*Cinv, *D, result, platform);
    // B is replaced only after the last product, when X and Y are no longer read. For X = (1, 2)
    // and Y = (2, 4) as columns, XtX = 5, XtY = 10 and B = 2.
    B = std::move(result);
}

namespace {

/// Elements 1..n of a vector, read and written without the checks of geti
/// and Puti: for a caller that checked n against the size.
template <class T>
struct Unchecked {
    T* first;
    T geti(int i) const { return first[i - 1]; }
    void Puti(int i, T x) const { first[i - 1] = x; }
};

// Heapsort of values[1..n], carrying index along. Where equal values end
// is this sort's own, and random orders and sorted lists depend on it.
template <class Values, class Index>
void HeapIndexSort(Values& values, Index& index, int n)
{
    if (n < 2)
        return;
    // Elements past n/2 have no children and already are heaps. Lowering l to 1 builds a heap with
    // its smallest value at the root; after that each root moves to the end, which gives
    // descending order. Values 1, 3, 2 with index 1, 2, 3 end as 3, 2, 1 with index 2, 3, 1.
    int l = n / 2 + 1;
    int ir = n;
    for (;;) {
        double v;
        std::int32_t k;
        if (l > 1) {
            --l;
            v = values.geti(l);
            k = index.geti(l);
        } else {
            v = values.geti(ir);
            k = index.geti(ir);
            values.Puti(ir, values.geti(1));
            index.Puti(ir, index.geti(1));
            --ir;
            if (ir == 1) {
                values.Puti(1, v);
                index.Puti(1, k);
                return;
            }
        }
        int i = l;
        int j = 2 * l;
        while (j <= ir) {
            // The smaller child must move up, or the root would not be the smallest; of two equal
            // children the left one is taken.
            if (j < ir && values.geti(j) > values.geti(j + 1))
                ++j;
            if (v > values.geti(j)) {
                values.Puti(i, values.geti(j));
                index.Puti(i, index.geti(j));
                i = j;
                j = 2 * j;
            } else {
                j = ir + 1;
            }
        }
        values.Puti(i, v);
        index.Puti(i, k);
    }
}

}  // namespace

void IndexSort(TVect& values, TiVect& index, int n)
{
    // The sort of a large random order: unchecked when n fits both, so the
    // checked accessors' calls are not made for every comparison.
    if (n <= values.n() && n <= index.n()) {
        Unchecked<double> v{values.data().data()};
        Unchecked<std::int32_t> k{index.data().data()};
        HeapIndexSort(v, k, n);
        return;
    }
    HeapIndexSort(values, index, n);
}

double VectorAngle(double dx, double dy)
{
    constexpr double pi = std::numbers::pi;
    if (dx == 0)
        return dy > 0 ? pi / 2 : -pi / 2;
    if (dx > 0)
        return std::atan(dy / dx);
    if (dy == 0)
        return pi;
    // atan covers only the right half plane, so the left half is shifted by pi: (-1, 1) gives
    // -pi/4 + pi = 3pi/4, and (-1, -1) gives pi/4 - pi = -3pi/4.
    return dy > 0 ? std::atan(dy / dx) + pi : std::atan(dy / dx) - pi;
}

}  // namespace marlix
