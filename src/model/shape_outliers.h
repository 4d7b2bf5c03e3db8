#pragma once
// Which aligned specimens, and which of their landmarks, lie far from the
// others. A specimen's limit is Tukey's far-out fence of all specimens'
// Procrustes distances, the upper quartile plus three interquartile ranges;
// landmark j's limit is the upper quartile plus six interquartile ranges of
// all specimens' distances of landmark j from its consensus position (real
// files have long tails there: three flag about one landmark in a hundred). A specimen's own faulty landmarks are left out
// when its distance is judged, so one swapped pair is told once, as a swap.

#include "model/procrustes.h"

#include <cstddef>
#include <vector>

namespace marlix {

struct OutlierRules {
    /// The limits are the upper quartile plus this many interquartile ranges.
    double specimenFence = 3.0;
    double landmarkFence = 6.0;
    /// With fewer aligned specimens, quartiles say nothing: nothing is judged.
    int minimumSpecimens = 8;

    bool operator==(const OutlierRules&) const = default;
};

struct LandmarkOutlier {
    int landmarkIndex = 0;  // 0-based
    double distance = 0;    // from its consensus position, the specimen fitted on its other landmarks
    double limit = 0;
};

/// Landmarks (0-based) that each lie where the other belongs.
struct LandmarkSwap {
    int firstIndex = 0;
    int secondIndex = 0;
};

struct SpecimenOutliers {
    std::size_t configuration = 0;  // index in the aligned configurations
    /// Procrustes distance above the limit, on the landmarks not named below.
    bool isFar = false;
    /// Far, and its mirror image is not: digitised from a flipped image.
    bool looksMirrored = false;
    double distance = 0;          // the distance judged (see isFar)
    double mirroredDistance = 0;  // of the mirror image, when isFar
    std::vector<LandmarkSwap> swaps;
    std::vector<LandmarkOutlier> landmarks;
};

struct OutlierReport {
    /// False when there were fewer specimens than OutlierRules::minimumSpecimens.
    bool judged = false;
    double distanceLimit = 0;
    std::vector<double> landmarkLimits;
    /// The specimens with a finding, in configuration order.
    std::vector<SpecimenOutliers> specimens;
};

/// Judges the specimens of `fit`.
OutlierReport FindOutliers(const ProcrustesFit& fit, const OutlierRules& rules = {});

struct ShapeJudgement {
    ProcrustesFit fit;
    OutlierReport outliers;
};

/// Aligns `input` and judges it in two passes: a least-squares consensus is
/// pulled towards specimens far from the others (digitised in another
/// order, mirrored), so those found in the first pass take no part in the
/// consensus of the second; every specimen is then fitted onto that
/// consensus and judged again.
ShapeJudgement AlignAndJudge(const Configurations& input, const OutlierRules& rules = {},
                             const ProcrustesOptions& options = {});

/// The upper fence of `values`: Q3 + fence * (Q3 - Q1), quartiles by linear
/// interpolation between order statistics. `values` is reordered.
double UpperFence(std::vector<double>& values, double fence);

}  // namespace marlix
