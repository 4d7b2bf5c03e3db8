#pragma once
// Generalized Procrustes superimposition of landmark configurations: each
// configuration is centred, scaled to unit centroid size and rotated (never
// reflected) onto the consensus by least squares, and the consensus is
// recomputed until it settles. Standard C++ only; 2-D and 3-D.

#include <array>
#include <cstddef>
#include <vector>

namespace marlix {

/// Configurations of `landmarks` points in `dims` (2 or 3) dimensions, one
/// after another: coordinate d of landmark j (0-based) of configuration s is
/// coords[(s * landmarks + j) * dims + d].
struct Configurations {
    int landmarks = 0;
    int dims = 2;
    std::vector<double> coords;

    std::size_t stride() const { return static_cast<std::size_t>(landmarks) * static_cast<std::size_t>(dims); }
    std::size_t count() const { return stride() == 0 ? 0 : coords.size() / stride(); }
    const double* configuration(std::size_t s) const { return coords.data() + s * stride(); }
    double* configuration(std::size_t s) { return coords.data() + s * stride(); }
};

struct ProcrustesOptions {
    /// Iteration ends when the consensus moved less than this: the root of
    /// its summed squared coordinate changes, at unit centroid size.
    double tolerance = 1e-10;
    int maxIterations = 100;
};

struct ProcrustesFit {
    /// The input configurations centred, at unit centroid size and rotated
    /// onto the consensus (a configuration of size 0 stays all zeros).
    Configurations aligned;
    /// landmarks x dims, centred, unit centroid size.
    std::vector<double> consensus;
    /// Each configuration's Procrustes distance to the consensus: the root
    /// of its summed squared landmark distances.
    std::vector<double> distances;
    /// Landmark j of configuration s lies landmarkDistances[s * landmarks + j]
    /// from its consensus position.
    std::vector<double> landmarkDistances;
    /// Each configuration's centroid size before scaling.
    std::vector<double> centroidSizes;
    int iterations = 0;
    bool converged = false;

    double landmarkDistance(std::size_t s, int j) const
    {
        return landmarkDistances[s * static_cast<std::size_t>(aligned.landmarks) + static_cast<std::size_t>(j)];
    }
};

/// Superimposes `input` (any number of configurations; at least one landmark
/// and 2 or 3 dimensions). The starting consensus is the first configuration
/// of non-zero size, so the result keeps roughly its orientation.
ProcrustesFit GeneralizedProcrustes(const Configurations& input, const ProcrustesOptions& options = {});

/// Recomputes `fit.distances` and `fit.landmarkDistances` from its aligned
/// configurations and consensus.
void MeasureDistances(ProcrustesFit& fit);

/// A dims x dims rotation, row-major (3 x 3 storage; 2-D uses the top left).
using Rotation = std::array<double, 9>;

/// The rotation R (determinant +1: never a reflection) that minimises the sum over landmarks j with keep[j] (all when `keep` is null)
/// of |R x_j - y_j|^2 for `n` landmarks x and y, both already centred.
/// 2-D in closed form; 3-D from the singular value decomposition of the
/// 3 x 3 cross-covariance.
Rotation OptimalRotation(const double* x, const double* y, int n, int dims, const std::vector<bool>* keep = nullptr);

/// Moves, scales and rotates `points` (n x dims) so that its landmarks with
/// keep[j] (all when null) lie on those of `target` as closely as least
/// squares allow, at the target's size over those landmarks; the others
/// follow the same transformation. Neither needs to be centred.
void FitOnto(double* points, const double* target, int n, int dims, const std::vector<bool>* keep = nullptr);

/// Singular value decomposition m = U diag(s) V^T of a 3 x 3 matrix
/// (row-major), one-sided Jacobi. Singular values in descending order; U and
/// V orthogonal (U completed when m is rank-deficient).
void SingularValues3(const double m[9], double u[9], double s[3], double v[9]);

}  // namespace marlix
