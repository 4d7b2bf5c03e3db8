/*
 * Turns a Procrustes fit into findings: misplaced landmarks, exchanged pairs, mirrored specimens
 * and specimens far off as a whole. FindOutliers derives a distance limit for specimens and one
 * for each landmark from the sample itself, then has SpecimenJudge examine the configurations one
 * by one against them. The limits must be complete before judging starts, because the judge reads
 * them through a reference to the report. AlignAndJudge aligns and judges, and if specimens are
 * far off, it recomputes the consensus without them and judges all of them once more.
 */
#include "model/shape_outliers.h"

#include <algorithm>
#include <cmath>

namespace marlix {

namespace {

// Limits are never below this (unit centroid size): copies that are equal
// but for rounding must not make every last bit a finding.
constexpr double kSmallestLimit = 1e-9;

double Distance(const double* a, const double* b, int dims)
{
    double dd = 0;
    for (int d = 0; d < dims; ++d)
        dd += (a[d] - b[d]) * (a[d] - b[d]);
    return std::sqrt(dd);
}

// Interpolates linearly between neighbours; `sorted` must be ascending and not empty. For {1, 2,
// 3, 4} and q = 0.25, at = 0.75 lies between elements 0 and 1 and gives 1.75. Capping hi keeps q =
// 1 and a single value within the vector.
double Quantile(const std::vector<double>& sorted, double q)
{
    const double at = q * static_cast<double>(sorted.size() - 1);
    const auto lo = static_cast<std::size_t>(std::floor(at));
    const std::size_t hi = std::min(lo + 1, sorted.size() - 1);
    return sorted[lo] + (at - static_cast<double>(lo)) * (sorted[hi] - sorted[lo]);
}

// Holds references, so the fit and the report must outlive it. FindOutliers appends to the
// report's specimens while judging, which does not disturb the limits read here.
class SpecimenJudge {
public:
    SpecimenJudge(const ProcrustesFit& fit, const OutlierReport& report)
        : fit_(fit), report_(report), p_(fit.aligned.landmarks), k_(fit.aligned.dims)
    {
    }

    /// The findings for configuration s; empty when there are none.
    SpecimenOutliers judge(std::size_t s) const
    {
        SpecimenOutliers out;
        out.configuration = s;
        const double* a = fit_.aligned.configuration(s);
        std::vector<bool> flagged(static_cast<std::size_t>(p_), false);
        int count = 0;
        for (int j = 0; j < p_; ++j)
            if (fit_.landmarkDistance(s, j) > limit(j)) {
                flagged[static_cast<std::size_t>(j)] = true;
                ++count;
            }
        const double distance = fit_.distances[s];
        const bool far = distance > report_.distanceLimit;
        if (count == 0 && !far)
            return out;
        if (far) {
            // A mirror image that fits is the likelier story than many bad landmarks.
            std::vector<double> mirror(a, a + fit_.aligned.stride());
            // Negating the first coordinate reflects the shape. One axis is enough, since FitOnto
            // supplies whatever rotation is still needed but never a reflection itself.
            for (int j = 0; j < p_; ++j)
                mirror[static_cast<std::size_t>(j * k_)] = -mirror[static_cast<std::size_t>(j * k_)];
            FitOnto(mirror.data(), fit_.consensus.data(), p_, k_);
            out.distance = distance;
            out.mirroredDistance = residual(mirror.data(), nullptr);
            if (out.mirroredDistance <= report_.distanceLimit) {
                out.isFar = out.looksMirrored = true;
                return out;
            }
        }
        // x is the working copy that leaveOutWorst refits. With no landmark beyond its limit it
        // stays as aligned, and the distance below covers all landmarks.
        std::vector<double> x(a, a + fit_.aligned.stride());
        if (count > 0 && !leaveOutWorst(a, x, flagged)) {
            // Too many landmarks off to fit on the others: the specimen as a whole.
            if (far) {
                out.isFar = true;
                return out;
            }
            // The specimen as a whole is within its limit, so its landmarks are reported with
            // their distances from the original fit, as x and flagged are unfinished here.
            for (int j = 0; j < p_; ++j)
                if (fit_.landmarkDistance(s, j) > limit(j))
                    out.landmarks.push_back({j, fit_.landmarkDistance(s, j), limit(j)});
            return out;
        }
        if (count > 0) {
            // Swaps are sought first because each one found clears its two flags; otherwise those
            // landmarks would also be listed as misplaced.
            findSwaps(a, x, flagged, out);
            for (int j = 0; j < p_; ++j)
                if (flagged[static_cast<std::size_t>(j)])
                    out.landmarks.push_back({j, landmarkResidual(x.data(), j), limit(j)});
        }
        // The specimen's distance is taken over landmarks neither flagged nor swapped, so one
        // stray point does not by itself make the whole specimen far.
        std::vector<bool> good(flagged.size());
        for (std::size_t j = 0; j < good.size(); ++j)
            good[j] = !flagged[j];
        for (const LandmarkSwap& swap : out.swaps)
            good[static_cast<std::size_t>(swap.firstIndex)] = good[static_cast<std::size_t>(swap.secondIndex)] = false;
        out.distance = residual(x.data(), &good);
        out.isFar = out.distance > report_.distanceLimit;
        return out;
    }

private:
    /// Least squares spreads one misplaced landmark's error over the others,
    /// so the landmarks beyond their limits are left out one at a time, the
    /// worst first, fitting `a` onto the consensus on the rest each time (into
    /// `x`), until the rest lie within their limits; `flagged` then holds the
    /// landmarks left out that are still beyond them. False when that takes
    /// more than a third of the landmarks, or leaves fewer than three.
    bool leaveOutWorst(const double* a, std::vector<double>& x, std::vector<bool>& flagged) const
    {
        // With 10 landmarks up to 3 may be left out; with 4 it is 1, which leaves the 3 needed for
        // a fit; with 3 none can be.
        const int most = std::max(1, p_ / 3);
        std::vector<bool> keep(static_cast<std::size_t>(p_), true);
        int left = 0;
        while (true) {
            int worst = -1;
            double worstRatio = 1;
            for (int j = 0; j < p_; ++j) {
                // Dividing by the limit makes landmarks with different spreads comparable.
                // worstRatio starts at 1, so a landmark within its limit is not picked; the lower
                // bound on limits rules out division by zero.
                const double ratio = landmarkResidual(x.data(), j) / limit(j);
                if (keep[static_cast<std::size_t>(j)] && ratio > worstRatio) {
                    worst = j;
                    worstRatio = ratio;
                }
            }
            if (worst < 0)
                break;
            if (left == most || p_ - left - 1 < 3)
                return false;
            keep[static_cast<std::size_t>(worst)] = false;
            ++left;
            // FitOnto works in place, so each attempt starts again from the aligned coordinates.
            std::copy(a, a + fit_.aligned.stride(), x.begin());
            FitOnto(x.data(), fit_.consensus.data(), p_, k_, &keep);
        }
        // One left out early may fit once the worse ones are out too.
        for (int j = 0; j < p_; ++j)
            flagged[static_cast<std::size_t>(j)] =
                !keep[static_cast<std::size_t>(j)] && landmarkResidual(x.data(), j) > limit(j);
        // Landmarks released above take part in the fit again, so x is refitted on everything not
        // flagged. With no flag left, the last fit stands.
        if (flagged != std::vector<bool>(keep.size(), false)) {
            for (std::size_t j = 0; j < keep.size(); ++j)
                keep[j] = !flagged[j];
            std::copy(a, a + fit_.aligned.stride(), x.begin());
            FitOnto(x.data(), fit_.consensus.data(), p_, k_, &keep);
        }
        return true;
    }

    double limit(int j) const { return report_.landmarkLimits[static_cast<std::size_t>(j)]; }

    // x must already lie in the consensus's position, size and orientation.
    double landmarkResidual(const double* x, int j) const
    {
        return Distance(x + j * k_, fit_.consensus.data() + j * k_, k_);
    }

    double residual(const double* x, const std::vector<bool>* keep) const
    {
        double total = 0;
        for (int j = 0; j < p_; ++j)
            if (!keep || (*keep)[static_cast<std::size_t>(j)]) {
                const double r = landmarkResidual(x, j);
                total += r * r;
            }
        return std::sqrt(total);
    }

    /// Pairs of flagged landmarks (or a flagged one and the landmark whose
    /// consensus position it is nearest) that fit once exchanged; they leave
    /// `flagged` and become swaps.
    void findSwaps(const double* a, const std::vector<double>& fitted, std::vector<bool>& flagged,
                   SpecimenOutliers& out) const
    {
        for (int j = 0; j < p_; ++j) {
            if (!flagged[static_cast<std::size_t>(j)])
                continue;
            // Starting at j + 1 avoids trying a flagged pair twice, as the exchange is symmetric.
            std::vector<int> candidates;
            for (int c = j + 1; c < p_; ++c)
                if (flagged[static_cast<std::size_t>(c)])
                    candidates.push_back(c);
            int nearest = -1;
            double best = 0;
            // The nearest consensus position may belong to a landmark that is not flagged, which
            // covers an exchange where just one of the two exceeded its limit.
            for (int c = 0; c < p_; ++c) {
                const double d = Distance(fitted.data() + j * k_, fit_.consensus.data() + c * k_, k_);
                if (c != j && (nearest < 0 || d < best)) {
                    nearest = c;
                    best = d;
                }
            }
            if (nearest >= 0 && std::find(candidates.begin(), candidates.end(), nearest) == candidates.end())
                candidates.push_back(nearest);
            for (const int c : candidates) {
                std::vector<double> y(a, a + fit_.aligned.stride());
                // The exchange is made in the aligned coordinates and then fitted afresh, because
                // `fitted` was computed without the flagged landmarks.
                for (int d = 0; d < k_; ++d)
                    std::swap(y[static_cast<std::size_t>(j * k_ + d)], y[static_cast<std::size_t>(c * k_ + d)]);
                std::vector<bool> keep(flagged.size());
                for (std::size_t q = 0; q < keep.size(); ++q)
                    keep[q] = !flagged[q];
                // Both exchanged landmarks join the fit and must then pass their own limits. If 2
                // and 5 are flagged and pass, swap {2, 5} is recorded, both flags clear and the
                // loop later skips 5.
                keep[static_cast<std::size_t>(j)] = keep[static_cast<std::size_t>(c)] = true;
                FitOnto(y.data(), fit_.consensus.data(), p_, k_, &keep);
                if (landmarkResidual(y.data(), j) <= limit(j) && landmarkResidual(y.data(), c) <= limit(c)) {
                    out.swaps.push_back({std::min(j, c), std::max(j, c)});
                    flagged[static_cast<std::size_t>(j)] = flagged[static_cast<std::size_t>(c)] = false;
                    break;
                }
            }
        }
    }

    const ProcrustesFit& fit_;
    const OutlierReport& report_;
    int p_;
    int k_;
};

}  // namespace

// Sorts `values` in place, so callers pass a copy or scratch data. For {1, 2, 3, 4} and a fence of
// 1.5, the quartiles 1.75 and 3.25 give 3.25 + 1.5 * 1.5 = 5.5.
double UpperFence(std::vector<double>& values, double fence)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const double q1 = Quantile(values, 0.25);
    const double q3 = Quantile(values, 0.75);
    return q3 + fence * (q3 - q1);
}

OutlierReport FindOutliers(const ProcrustesFit& fit, const OutlierRules& rules)
{
    OutlierReport report;
    const std::size_t n = fit.aligned.count();
    const int p = fit.aligned.landmarks;
    // A sample that is too small returns before `judged` is set. The lower bound of 1 also ensures
    // that the quantiles below have data.
    if (p < 1 || n < static_cast<std::size_t>(std::max(1, rules.minimumSpecimens)))
        return report;
    report.judged = true;
    // A copy, since UpperFence reorders it; the loop below then reuses it as scratch space for
    // each landmark.
    std::vector<double> values(fit.distances);
    report.distanceLimit = std::max(UpperFence(values, rules.specimenFence), kSmallestLimit);
    report.landmarkLimits.resize(static_cast<std::size_t>(p));
    for (int j = 0; j < p; ++j) {
        for (std::size_t s = 0; s < n; ++s)
            values[s] = fit.landmarkDistance(s, j);
        report.landmarkLimits[static_cast<std::size_t>(j)] = std::max(UpperFence(values, rules.landmarkFence), kSmallestLimit);
    }
    const SpecimenJudge judge(fit, report);
    for (std::size_t s = 0; s < n; ++s) {
        SpecimenOutliers found = judge.judge(s);
        if (found.isFar || !found.swaps.empty() || !found.landmarks.empty())
            report.specimens.push_back(std::move(found));
    }
    return report;
}

ShapeJudgement AlignAndJudge(const Configurations& input, const OutlierRules& rules, const ProcrustesOptions& options)
{
    ShapeJudgement first{GeneralizedProcrustes(input, options), {}};
    first.outliers = FindOutliers(first.fit, rules);
    std::vector<bool> far(input.count(), false);
    bool anyFar = false;
    // A far specimen pulls the consensus towards itself, so it is marked here for exclusion from
    // the second alignment.
    for (const SpecimenOutliers& f : first.outliers.specimens)
        if (f.isFar)
            far[f.configuration] = anyFar = true;
    if (!anyFar)
        return first;
    Configurations inner;
    inner.landmarks = input.landmarks;
    inner.dims = input.dims;
    for (std::size_t s = 0; s < input.count(); ++s)
        if (!far[s])
            inner.coords.insert(inner.coords.end(), input.configuration(s), input.configuration(s) + input.stride());
    const ProcrustesFit core = GeneralizedProcrustes(inner, options);
    ShapeJudgement second;
    // Keeps the first fit's centroid sizes, which do not depend on the consensus, and its aligned
    // coordinates for the far specimens.
    second.fit = std::move(first.fit);
    second.fit.consensus = core.consensus;
    second.fit.iterations = core.iterations;
    second.fit.converged = core.converged;
    // core has no rows for far specimens, so it needs its own index. If specimen 1 of 0, 1 and 2
    // is far, core rows 0 and 1 go to specimens 0 and 2.
    std::size_t next = 0;
    for (std::size_t s = 0; s < input.count(); ++s) {
        double* c = second.fit.aligned.configuration(s);
        if (!far[s]) {
            std::copy(core.aligned.configuration(next), core.aligned.configuration(next) + input.stride(), c);
            // Far specimens had no part in the new consensus but are still fitted onto it; one of
            // size 0 stays at zeros.
            ++next;
        } else if (second.fit.centroidSizes[s] > 0)
            FitOnto(c, second.fit.consensus.data(), input.landmarks, input.dims);
    }
    // The distances still describe the first consensus and must be renewed before new limits are
    // drawn from them.
    MeasureDistances(second.fit);
    second.outliers = FindOutliers(second.fit, rules);
    return second;
}

}  // namespace marlix

