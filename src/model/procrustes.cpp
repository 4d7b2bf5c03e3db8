/*
 * Superimposes landmark configurations by alternately rotating each one onto a consensus and
 * summing the results into a new consensus. GeneralizedProcrustes drives this: Centre and Scale
 * normalise, OptimalRotation finds a rotation and Rotate applies it in place. OptimalRotation
 * needs one angle in 2-D and goes through SingularValues3 in 3-D. FitOnto reuses the same steps to
 * bring a single configuration onto a target, centring both itself because OptimalRotation expects
 * centred points. MeasureDistances comes last, since it reads the final coordinates and consensus.
 */
#include "model/procrustes.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

namespace marlix {

namespace {

bool kept(const std::vector<bool>* keep, int j)
{
    return keep == nullptr || (*keep)[static_cast<std::size_t>(j)];
}

/// Centres `p` (n x dims) on its centroid and returns its centroid size.
double Centre(double* p, int n, int dims)
{
    // c holds sums, divided by n where they are subtracted; with n = 0 neither loop runs and the
    // size is 0.
    double c[3] = {0, 0, 0};
    for (int j = 0; j < n; ++j)
        for (int d = 0; d < dims; ++d)
            c[d] += p[j * dims + d];
    double ss = 0;
    for (int j = 0; j < n; ++j)
        for (int d = 0; d < dims; ++d) {
            double& v = p[j * dims + d];
            v -= c[d] / n;
            ss += v * v;
        }
    return std::sqrt(ss);
}

void Scale(double* p, int n, int dims, double factor)
{
    for (int k = 0; k < n * dims; ++k)
        p[k] *= factor;
}

void Rotate(double* p, int n, int dims, const Rotation& r)
{
    for (int j = 0; j < n; ++j) {
        double* q = p + j * dims;
        if (dims == 2) {
            // Both old coordinates are saved first, because q[0] is overwritten before q[1] is
            // computed from them.
            const double x = q[0], y = q[1];
            q[0] = r[0] * x + r[1] * y;
            q[1] = r[3] * x + r[4] * y;
        } else {
            const double x = q[0], y = q[1], z = q[2];
            q[0] = r[0] * x + r[1] * y + r[2] * z;
            q[1] = r[3] * x + r[4] * y + r[5] * z;
            q[2] = r[6] * x + r[7] * y + r[8] * z;
        }
    }
}

double Det3(const double m[9])
{
    return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
           m[2] * (m[3] * m[7] - m[4] * m[6]);
}

void Cross(const double a[3], const double b[3], double out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

}  // namespace

void SingularValues3(const double m[9], double u[9], double s[3], double v[9])
{
    double a[9];
    std::copy(m, m + 9, a);
    for (int k = 0; k < 9; ++k)
        v[k] = k % 4 == 0 ? 1.0 : 0.0;
    // One-sided Jacobi: rotate column pairs of a (and v) until they are
    // orthogonal; then a = U diag(s) with s the column norms.
    for (int sweep = 0; sweep < 60; ++sweep) {
        bool rotated = false;
        for (int p = 0; p < 2; ++p)
            for (int q = p + 1; q < 3; ++q) {
                double alpha = 0, beta = 0, gamma = 0;
                for (int i = 0; i < 3; ++i) {
                    alpha += a[i * 3 + p] * a[i * 3 + p];
                    beta += a[i * 3 + q] * a[i * 3 + q];
                    gamma += a[i * 3 + p] * a[i * 3 + q];
                }
                // The test is relative to the column lengths, so the scale of m does not matter.
                // Leaving out gamma == 0 also keeps the division below defined.
                if (gamma == 0 || std::abs(gamma) <= 1e-15 * std::sqrt(alpha * beta))
                    continue;
                rotated = true;
                // t is the tangent of the smaller angle (at most 45 degrees) that makes the two
                // columns orthogonal. For columns (1,0,0) and (1,1,0), alpha = 1, beta = 2 and
                // gamma = 1 give zeta = 0.5 and t = 0.618; the rotated columns are about
                // (0.325,-0.526,0) and (1.376,0.851,0), whose dot product is 0.
                const double zeta = (beta - alpha) / (2 * gamma);
                const double t = (zeta >= 0 ? 1.0 : -1.0) / (std::abs(zeta) + std::sqrt(1 + zeta * zeta));
                const double c = 1 / std::sqrt(1 + t * t);
                const double sn = c * t;
                for (int i = 0; i < 3; ++i) {
                    const double ap = a[i * 3 + p], aq = a[i * 3 + q];
                    a[i * 3 + p] = c * ap - sn * aq;
                    a[i * 3 + q] = sn * ap + c * aq;
                    const double vp = v[i * 3 + p], vq = v[i * 3 + q];
                    v[i * 3 + p] = c * vp - sn * vq;
                    v[i * 3 + q] = sn * vp + c * vq;
                }
            }
        // A sweep without a rotation means all three pairs are orthogonal; the sweep limit bounds
        // the loop otherwise.
        if (!rotated)
            break;
    }
    // Indices are sorted instead of columns, so that U, s and V are all read in the same order.
    int order[3] = {0, 1, 2};
    double norms[3];
    for (int k = 0; k < 3; ++k)
        norms[k] = std::sqrt(a[k] * a[k] + a[3 + k] * a[3 + k] + a[6 + k] * a[6 + k]);
    std::sort(order, order + 3, [&](int x, int y) { return norms[x] > norms[y]; });
    double uc[3][3] = {};
    double vc[3][3];
    // Columns this short relative to the longest are mostly rounding, so no direction is taken
    // from them. Since the norms descend, the usable directions fill uc from the front, which the
    // completion below relies on.
    const double tiny = 1e-14 * std::max(norms[order[0]], 1e-300);
    int good = 0;
    for (int k = 0; k < 3; ++k) {
        const int c = order[k];
        s[k] = norms[c];
        for (int i = 0; i < 3; ++i)
            vc[k][i] = v[i * 3 + c];
        if (norms[c] > tiny) {
            for (int i = 0; i < 3; ++i)
                uc[k][i] = a[i * 3 + c] / norms[c];
            ++good;
        }
    }
    // Rank-deficient: complete U to an orthonormal basis.
    if (good == 0)
        uc[0][0] = 1;
    if (good <= 1) {
        static constexpr double ex[3] = {1, 0, 0};
        static constexpr double ey[3] = {0, 1, 0};
        // The helper axis must not be nearly parallel to uc[0], or the cross product would vanish
        // and n1 with it. Below 0.9, the product with ex is at least about 0.43 long.
        Cross(uc[0], std::abs(uc[0][0]) < 0.9 ? ex : ey, uc[1]);
        const double n1 = std::sqrt(uc[1][0] * uc[1][0] + uc[1][1] * uc[1][1] + uc[1][2] * uc[1][2]);
        for (double& x : uc[1])
            x /= n1;
    }
    if (good <= 2)
        Cross(uc[0], uc[1], uc[2]);
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 3; ++i) {
            u[i * 3 + k] = uc[k][i];
            v[i * 3 + k] = vc[k][i];
        }
}

Rotation OptimalRotation(const double* x, const double* y, int n, int dims, const std::vector<bool>* keep)
{
    Rotation r{1, 0, 0, 0, 1, 0, 0, 0, 1};
    if (dims == 2) {
        double dot = 0, cross = 0;
        for (int j = 0; j < n; ++j) {
            if (!kept(keep, j))
                continue;
            const double* a = x + j * 2;
            const double* b = y + j * 2;
            dot += a[0] * b[0] + a[1] * b[1];
            cross += a[0] * b[1] - a[1] * b[0];
        }
        // With both sums zero every angle fits equally well, so the identity is kept.
        if (dot == 0 && cross == 0)
            return r;
        // The fit is best where dot * cos(theta) + cross * sin(theta) is largest. For x = (1,0)
        // and y = (0,1), dot = 0 and cross = 1 give 90 degrees, and Rotate then turns (1,0) into
        // (0,1).
        const double theta = std::atan2(cross, dot);
        const double c = std::cos(theta), s = std::sin(theta);
        r = {c, -s, 0, s, c, 0, 0, 0, 1};
        return r;
    }
    assert(dims == 3);
    double m[9] = {};
    for (int j = 0; j < n; ++j) {
        if (!kept(keep, j))
            continue;
        // Rows belong to the target y and columns to x; exchanging them would yield the inverse
        // rotation.
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b)
                m[a * 3 + b] += y[j * 3 + a] * x[j * 3 + b];
    }
    double u[9], s[3], v[9];
    SingularValues3(m, u, s, v);
    // The least-squares rotation is U V^T; when that is a reflection, the
    // axis of the smallest singular value is turned the other way.
    const double sign = Det3(u) * Det3(v) < 0 ? -1.0 : 1.0;
    // Computes U diag(1, 1, sign) V^T. The third column belongs to the smallest singular value
    // because SingularValues3 sorts them, so turning it costs the fit least.
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
            r[static_cast<std::size_t>(a * 3 + b)] =
                u[a * 3 + 0] * v[b * 3 + 0] + u[a * 3 + 1] * v[b * 3 + 1] + sign * u[a * 3 + 2] * v[b * 3 + 2];
    return r;
}

void FitOnto(double* points, const double* target, int n, int dims, const std::vector<bool>* keep)
{
    double cp[3] = {0, 0, 0}, ct[3] = {0, 0, 0};
    int used = 0;
    for (int j = 0; j < n; ++j) {
        if (!kept(keep, j))
            continue;
        ++used;
        for (int d = 0; d < dims; ++d) {
            cp[d] += points[j * dims + d];
            ct[d] += target[j * dims + d];
        }
    }
    // Without a kept landmark there is no centroid to divide out, and the points stay as they are.
    if (used == 0)
        return;
    for (int d = 0; d < dims; ++d) {
        cp[d] /= used;
        ct[d] /= used;
    }
    // The target is const and must be centred too, so a copy is shifted.
    std::vector<double> t(target, target + n * dims);
    double sp = 0, st = 0;
    for (int j = 0; j < n; ++j)
        for (int d = 0; d < dims; ++d) {
            double& p = points[j * dims + d];
            p -= cp[d];
            t[static_cast<std::size_t>(j * dims + d)] -= ct[d];
            // All landmarks are shifted, but the sizes count just the kept ones, so a misplaced
            // landmark that is left out cannot distort the scale.
            if (kept(keep, j)) {
                sp += p * p;
                st += t[static_cast<std::size_t>(j * dims + d)] * t[static_cast<std::size_t>(j * dims + d)];
            }
        }
    // When the kept points coincide, sp is 0 and no scale or rotation exists; they are then just
    // moved to the target's centroid. Otherwise sp = 4 and st = 1, for example, halve the points.
    if (sp > 0) {
        Scale(points, n, dims, std::sqrt(st / sp));
        Rotate(points, n, dims, OptimalRotation(points, t.data(), n, dims, keep));
    }
    for (int j = 0; j < n; ++j)
        for (int d = 0; d < dims; ++d)
            points[j * dims + d] += ct[d];
}

void MeasureDistances(ProcrustesFit& fit)
{
    const std::size_t n = fit.aligned.count();
    const int p = fit.aligned.landmarks;
    const int k = fit.aligned.dims;
    // Resizing and clearing here lets a fit be measured again after its coordinates or consensus
    // change.
    fit.distances.assign(n, 0.0);
    fit.landmarkDistances.assign(n * static_cast<std::size_t>(p), 0.0);
    for (std::size_t s = 0; s < n; ++s) {
        const double* c = fit.aligned.configuration(s);
        double total = 0;
        for (int j = 0; j < p; ++j) {
            double dd = 0;
            for (int d = 0; d < k; ++d) {
                const double e = c[j * k + d] - fit.consensus[static_cast<std::size_t>(j * k + d)];
                dd += e * e;
            }
            // Squares are summed before the root, so landmark distances 3 and 4 give a
            // configuration distance of 5.
            total += dd;
            fit.landmarkDistances[s * static_cast<std::size_t>(p) + static_cast<std::size_t>(j)] = std::sqrt(dd);
        }
        fit.distances[s] = std::sqrt(total);
    }
}

ProcrustesFit GeneralizedProcrustes(const Configurations& input, const ProcrustesOptions& options)
{
    assert(input.dims == 2 || input.dims == 3);
    ProcrustesFit fit;
    fit.aligned = input;
    const int p = input.landmarks;
    const int k = input.dims;
    const std::size_t n = input.count();
    const std::size_t stride = input.stride();
    fit.centroidSizes.assign(n, 0.0);
    fit.consensus.assign(stride, 0.0);
    // n stands for "no usable configuration found yet".
    std::size_t first = n;
    for (std::size_t s = 0; s < n; ++s) {
        double* c = fit.aligned.configuration(s);
        const double size = Centre(c, p, k);
        fit.centroidSizes[s] = size;
        if (size > 0 && std::isfinite(size)) {
            Scale(c, p, k, 1 / size);
            if (first == n)
                first = s;
        } else {
            // Zeros keep a NaN or infinite coordinate out of the sums; the recorded centroid size
            // still tells usable from skipped.
            std::fill(c, c + stride, 0.0);
        }
    }
    const auto usable = [&](std::size_t s) { return s >= first && fit.centroidSizes[s] > 0 && std::isfinite(fit.centroidSizes[s]); };
    if (first < n) {
        std::copy(fit.aligned.configuration(first), fit.aligned.configuration(first) + stride, fit.consensus.begin());
        std::vector<double> mean(stride);
        for (int iteration = 1; iteration <= std::max(1, options.maxIterations); ++iteration) {
            std::fill(mean.begin(), mean.end(), 0.0);
            for (std::size_t s = first; s < n; ++s) {
                if (!usable(s))
                    continue;
                double* c = fit.aligned.configuration(s);
                // The rotation is applied in place, so each pass refines the orientation left by
                // the previous one.
                Rotate(c, p, k, OptimalRotation(c, fit.consensus.data(), p, k));
                for (std::size_t q = 0; q < stride; ++q)
                    mean[q] += c[q];
            }
            // The sum is never divided by the number of configurations, because scaling to unit
            // size cancels that factor.
            const double size = Centre(mean.data(), p, k);
            if (size > 0)
                Scale(mean.data(), p, k, 1 / size);
            double change = 0;
            for (std::size_t q = 0; q < stride; ++q)
                change += (mean[q] - fit.consensus[q]) * (mean[q] - fit.consensus[q]);
            // mean now holds the old consensus and is cleared at the start of the next pass.
            fit.consensus.swap(mean);
            fit.iterations = iteration;
            if (std::sqrt(change) < options.tolerance) {
                fit.converged = true;
                break;
            }
        }
        // Onto the consensus that was kept, not the one before it.
        for (std::size_t s = first; s < n; ++s)
            if (usable(s)) {
                double* c = fit.aligned.configuration(s);
                Rotate(c, p, k, OptimalRotation(c, fit.consensus.data(), p, k));
            }
    }
    // A configuration left at zeros gets the consensus's own size as its distance, normally 1.
    MeasureDistances(fit);
    return fit;
}

}  // namespace marlix
