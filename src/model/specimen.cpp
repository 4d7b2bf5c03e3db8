/*
 * Keeps a specimen's points behind checked 1-based indices and does the geometry on them: mean
 * position, size and ranges, centring and scaling, undoing that, filtering and copying. The
 * geometric routines look at the 2-D container first and take the 3-D one as the alternative.
 * Centroid, centroid size and ranges are stored values, so writing a point through an accessor
 * leaves them as they were until Centroids or MinMax runs again. Normalize refreshes both before
 * it moves a landmark. SaveOrigScale must run on current values before the Normalize that
 * RestoreOrigScale is to undo.
 */
#include "model/specimen.h"

#include <algorithm>
#include <cmath>

namespace marlix {

using detail::throwBounds;

namespace {

// Compared with a sum of squares in Centroids and with a length in Normalize. Centroids turns sums
// up to this into size 0, so a size it computes is either 0 or above about 3.2e-8, and Normalize
// divides only in the second case.
constexpr double Tiny = 1e-15;

// Each j other than 1 and 2 selects z, so a caller has to limit j first; 4 would quietly read z
// again.
inline double& coord(Tcoords3& c, int j)
{
    return j == 1 ? c.x : j == 2 ? c.y : c.z;
}

inline double coord(const Tcoords3& c, int j)
{
    return j == 1 ? c.x : j == 2 ? c.y : c.z;
}

// Index 0 would wrap to a huge offset, which is why the callers check their 1-based index before
// they come here.
inline std::size_t at(int i)
{
    return static_cast<std::size_t>(i - 1);
}

}  // namespace

TSpecimen::TSpecimen(int n, int dims) : FnLM(static_cast<std::int32_t>(detail::checkedCount(n))), FnDims(dims)
{
    if (n > 0) {
        if (dims == 2)
            Fxy = std::make_unique<Txy>(n);
        else
            Fxyz = std::make_unique<Txyz>(n);
    }
}

namespace {
// The text getters return references, so they need a string that outlives the call when a specimen
// has no text block.
const std::string emptyText;
}

// Creates the block on first use, so only writers that really need storage may call it; the
// getters test FText themselves.
std::string& TSpecimen::textField(std::string TText::*field)
{
    if (!FText)
        FText = std::make_unique<TText>();
    return (*FText).*field;
}

const std::string& TSpecimen::comment() const
{
    return FText ? FText->Fcomment : emptyText;
}

void TSpecimen::setComment(std::string v)
{
    // An empty text creates no block, but once a block exists it must still be written, or the old
    // comment would survive being cleared. The other two text setters follow the same rule.
    if (FText || !v.empty())
        textField(&TText::Fcomment) = std::move(v);
}

const std::string& TSpecimen::Variables() const
{
    return FText ? FText->Fvariables : emptyText;
}

void TSpecimen::setVariables(std::string v)
{
    if (FText || !v.empty())
        textField(&TText::Fvariables) = std::move(v);
}

const std::string& TSpecimen::ImageFn() const
{
    return FText ? FText->FImageFn : emptyText;
}

void TSpecimen::setImageFn(std::string v)
{
    if (FText || !v.empty())
        textField(&TText::FImageFn) = std::move(v);
}

bool TSpecimen::hasLandmark(int i) const
{
    // Both the stored count and the container's own size must admit i, because setNLM, setXy and
    // setXyz change them separately. With a count of 5 and 3 stored points, landmark 4 is refused.
    // Without a container every index is refused.
    if (i < 1 || i > FnLM)
        return false;
    if (Fxy)
        return i <= Fxy->n();
    return Fxyz && i <= Fxyz->n();
}

Tcoords TSpecimen::GetXY(int i) const
{
    if (!Fxy || !hasLandmark(i))
        throwBounds("subscript out of bounds in\nTSpecimen.getXY: ", i);
    return Fxy->data()[at(i)];
}

void TSpecimen::PutXY(int i, Tcoords xy)
{
    if (!Fxy || !hasLandmark(i))
        throwBounds("subscript out of bounds in\nTSpecimen.putXY: ", i);
    Fxy->data()[at(i)] = xy;
}

double TSpecimen::getXY3(int i, int j) const
{
    // setNDims can change the dimension number without changing the container. With 3 dimensions
    // set on a 2-D container, j = 3 passes the test on FnDims and is stopped by this limit;
    // otherwise it would be taken for y below.
    const int maxJ = Fxy ? 2 : 3;
    if (!hasLandmark(i) || j < 1 || j > FnDims || j > maxJ)
        throwBounds("subscript out of bounds in\nTSpecimen.GetXY3: ", i, j);
    if (Fxy) {
        const Tcoords& p = Fxy->data()[at(i)];
        return j == 1 ? p.x : p.y;
    }
    return coord(Fxyz->data()[at(i)], j);
}

void TSpecimen::putXY3(int i, int j, double x)
{
    const int maxJ = Fxy ? 2 : 3;
    if (!hasLandmark(i) || j < 1 || j > FnDims || j > maxJ)
        throwBounds("subscript out of bounds in\nTSpecimen.putXY3: ", i, j);
    if (Fxy) {
        Tcoords& p = Fxy->data()[at(i)];
        (j == 1 ? p.x : p.y) = x;
        return;
    }
    coord(Fxyz->data()[at(i)], j) = x;
}

Tcoords TSpecimen::GetXYc(int i) const
{
    if (!Fxy || !hasLandmark(i))
        throwBounds("subscript out of bounds in\nTSpecimen.GetXYc: ", i);
    // Subtracts the stored centroid, so Centroids must have run since the landmarks last changed.
    const Tcoords& p = Fxy->data()[at(i)];
    return {p.x - Fcentroid.x, p.y - Fcentroid.y};
}

int TSpecimen::GetNcurvesI(int i) const
{
    // nCurves() is 0 when there is no curve list, so this test also keeps the line after it from
    // using a null pointer.
    if (i < 1 || i > nCurves())
        throwBounds("subscript out of bounds in\nTSpecimen.GetNcurves: ", i);
    return FCurves->Items(i - 1).n();
}

Tcoords TSpecimen::getCXY(int i, int j) const
{
    // The order matters: i is checked before Items(i - 1) is asked for its point count.
    if (i < 1 || i > nCurves() || j < 1 || j > FCurves->Items(i - 1).n())
        throwBounds("subscript out of bounds in\nTSpecimen.GetCXY: ", i, j);
    return FCurves->Items(i - 1).data()[at(j)];
}

void TSpecimen::putCXY(int i, int j, Tcoords xy)
{
    if (i < 1 || i > nCurves() || j < 1 || j > FCurves->Items(i - 1).n())
        throwBounds("subscript out of bounds in\nTSpecimen.PutCXY: ", i, j);
    FCurves->Items(i - 1).data()[at(j)] = xy;
}

double TSpecimen::GetCxy3(int i, int j, int k) const
{
    if (i < 1 || i > nCurves() || j < 1 || j > FCurves->Items(i - 1).n() || k < 1 || k > 2)
        throwBounds("subscript out of bounds in\nTSpecimen.GetCXY3: ", i, j, k);
    const Tcoords& p = FCurves->Items(i - 1).data()[at(j)];
    return k == 1 ? p.x : p.y;
}

void TSpecimen::PutCxy3(int i, int j, int k, double x)
{
    if (i < 1 || i > nCurves() || j < 1 || j > FCurves->Items(i - 1).n() || k < 1 || k > 2)
        throwBounds("subscript out of bounds in\nTSpecimen.PutCXY3: ", i, j, k);
    Tcoords& p = FCurves->Items(i - 1).data()[at(j)];
    (k == 1 ? p.x : p.y) = x;
}

Txy& TSpecimen::CreateCurve(int nPts)
{
    if (!FCurves)
        FCurves = std::make_unique<TxyList>();
    // The list owns the new curve; the caller gets a reference to fill in its points.
    return FCurves->Add(std::make_unique<Txy>(nPts));
}

// Centroid size is the square root of the summed squared distances from the centroid, not divided
// by the number of landmarks. Points (0, 0) and (2, 0) have centroid (1, 0), a sum of 1 + 1 = 2
// and a size of about 1.414. Without landmarks the old values stay.
void TSpecimen::Centroids()
{
    if (FnLM <= 0)
        return;
    if (Fxy) {
        const auto pts = Fxy->data();
        if (pts.empty())
            return;
        double sx = 0, sy = 0;
        for (const Tcoords& p : pts) {
            sx += p.x;
            sy += p.y;
        }
        const double n = static_cast<double>(pts.size());
        Fcentroid.x = sx / n;
        Fcentroid.y = sy / n;
        double s = 0;
        for (const Tcoords& p : pts) {
            const double dx = p.x - Fcentroid.x;
            const double dy = p.y - Fcentroid.y;
            s += dx * dx + dy * dy;
        }
        FCsize = s > Tiny ? std::sqrt(s) : 0;
    } else if (Fxyz) {
        const auto pts = Fxyz->data();
        if (pts.empty())
            return;
        // Capped at 3 because coord takes higher numbers for z, which would then count more than
        // once in the size.
        const int dims = std::min(FnDims, 3);
        const double n = static_cast<double>(pts.size());
        for (int j = 1; j <= dims; ++j) {
            double sum = 0;
            for (const Tcoords3& p : pts)
                sum += coord(p, j);
            coord(Fcentroid, j) = sum / n;
        }
        double s = 0;
        for (const Tcoords3& p : pts)
            for (int j = 1; j <= dims; ++j) {
                const double d = coord(p, j) - coord(Fcentroid, j);
                s += d * d;
            }
        FCsize = s > Tiny ? std::sqrt(s) : 0;
    }
}

void TSpecimen::MinMax()
{
    if (FnLM <= 0)
        return;
    if (Fxy && Fxy->n() > 0) {
        const auto pts = Fxy->data();
        // Starting from the first landmark and not from 0 keeps the origin out of the range: x
        // values 5 and 8 give 5 to 8, not 0 to 8.
        FXmin = FXmax = pts[0].x;
        FYmin = FYmax = pts[0].y;
        for (const Tcoords& p : pts) {
            FXmin = std::min(FXmin, p.x);
            FXmax = std::max(FXmax, p.x);
            FYmin = std::min(FYmin, p.y);
            FYmax = std::max(FYmax, p.y);
        }
    } else if (Fxyz && Fxyz->n() > 0) {
        const auto pts = Fxyz->data();
        FXmin = FXmax = pts[0].x;
        FYmin = FYmax = pts[0].y;
        FZmin = FZmax = pts[0].z;
        for (const Tcoords3& p : pts) {
            FXmin = std::min(FXmin, p.x);
            FXmax = std::max(FXmax, p.x);
            FYmin = std::min(FYmin, p.y);
            FYmax = std::max(FYmax, p.y);
            FZmin = std::min(FZmin, p.z);
            FZmax = std::max(FZmax, p.z);
        }
    } else {
        return;
    }
    // Curves only widen a range the landmarks have started; with no landmarks the method has
    // already returned.
    if (FCurves)
        for (const Txy& curve : FCurves->all())
            for (const Tcoords& p : curve.data()) {
                FXmin = std::min(FXmin, p.x);
                FXmax = std::max(FXmax, p.x);
                FYmin = std::min(FYmin, p.y);
                FYmax = std::max(FYmax, p.y);
            }
}

// Points (0, 0) and (2, 0) are centred to (-1, 0) and (1, 0), then divided by 1.414 to give x
// values of about -0.707 and 0.707. The ranges get the same shift and division as the landmarks.
void TSpecimen::Normalize()
{
    Centroids();
    MinMax();
    const Tcoords3 c = Fcentroid;
    const bool is3d = !Fxy && Fxyz;
    if (Fxy)
        for (Tcoords& p : Fxy->data()) {
            p.x -= c.x;
            p.y -= c.y;
        }
    else if (Fxyz)
        for (Tcoords3& p : Fxyz->data()) {
            p.x -= c.x;
            p.y -= c.y;
            if (FnDims >= 3)
                p.z -= c.z;
        }
    FXmin -= c.x;
    FXmax -= c.x;
    FYmin -= c.y;
    FYmax -= c.y;
    if (is3d) {
        FZmin -= c.z;
        FZmax -= c.z;
    }
    // Landmarks all on one point have size 0: they are centred but not divided.
    if (FCsize > Tiny) {
        const double s = FCsize;
        if (Fxy)
            for (Tcoords& p : Fxy->data()) {
                p.x /= s;
                p.y /= s;
            }
        else if (Fxyz)
            for (Tcoords3& p : Fxyz->data()) {
                p.x /= s;
                p.y /= s;
                p.z /= s;
            }
        FXmin /= s;
        FXmax /= s;
        FYmin /= s;
        FYmax /= s;
        if (is3d) {
            FZmin /= s;
            FZmax /= s;
        }
        FCsize = 1;
    }
    // Measures again, so that the stored centroid and size describe the moved coordinates,
    // rounding included.
    Centroids();
    Fscale = 0;
}

void TSpecimen::Mult(double s)
{
    if (Fxy)
        for (Tcoords& p : Fxy->data()) {
            p.x *= s;
            p.y *= s;
        }
    else if (Fxyz)
        for (Tcoords3& p : Fxyz->data()) {
            p.x *= s;
            p.y *= s;
            p.z *= s;
        }
    FCsize *= s;
    FXmin *= s;
    FXmax *= s;
    FYmin *= s;
    FYmax *= s;
}

// Negating a single axis is enough for a mirror image; choosing another axis would give the same
// shape up to a rotation.
void TSpecimen::Reflect()
{
    if (Fxy)
        for (Tcoords& p : Fxy->data())
            p.y = -p.y;
    else if (Fxyz)
        for (Tcoords3& p : Fxyz->data())
            p.z = -p.z;
}

void TSpecimen::KeepLandmarks(const TSetOfByte& keep)
{
    // Any landmark number can be kept: numbers above 255 are no longer
    // dropped without a word.
    if (Fxy) {
        // Counts first, so the new container has exactly the size needed, then copies in ascending
        // order. Keeping 2, 5 and 9 of five landmarks gives a count of 2: old 2 becomes 1, old 5
        // becomes 2, and 9 is passed over. If none is kept, the container becomes null and the
        // count 0.
        const auto pts = Fxy->data();
        int kept = 0;
        for (int i = 1; i <= static_cast<int>(pts.size()); ++i)
            kept += keep.contains(i) ? 1 : 0;
        std::unique_ptr<Txy> fresh;
        if (kept > 0) {
            fresh = std::make_unique<Txy>(kept);
            // The container carries an ID of its own, which would be lost with the old one.
            fresh->setID(Fxy->ID());
            auto out = fresh->data().begin();
            for (int i = 1; i <= static_cast<int>(pts.size()); ++i)
                if (keep.contains(i))
                    *out++ = pts[at(i)];
        }
        // Frees the old points, so pts must not be used after this.
        Fxy = std::move(fresh);
        FnLM = kept;
    } else if (Fxyz) {
        const auto pts = Fxyz->data();
        int kept = 0;
        for (int i = 1; i <= static_cast<int>(pts.size()); ++i)
            kept += keep.contains(i) ? 1 : 0;
        std::unique_ptr<Txyz> fresh;
        if (kept > 0) {
            fresh = std::make_unique<Txyz>(kept);
            auto out = fresh->data().begin();
            for (int i = 1; i <= static_cast<int>(pts.size()); ++i)
                if (keep.contains(i))
                    *out++ = pts[at(i)];
        }
        Fxyz = std::move(fresh);
        FnLM = kept;
    }
    Centroids();
}

// Copies the stored values without measuring, so Centroids must have run on the current landmarks.
void TSpecimen::SaveOrigScale()
{
    FOrigScale = Fscale;
    FOrigCsize = FCsize;
    for (int j = 1; j <= std::min(FnDims, 3); ++j)
        coord(FOrigCentroid, j) = coord(Fcentroid, j);
}

void TSpecimen::RestoreOrigScale()
{
    // Normalizing first gives the formula below a known start: centre 0 and size 1. With saved
    // size 1.414 and centroid x = 1, -0.707 returns to 0 and 0.707 to 2. SaveOrigScale must have
    // run before: the saved size starts at 0, which would put all landmarks on one point.
    Normalize();
    const int dims = std::min(FnDims, 3);
    if (Fxy)
        for (Tcoords& p : Fxy->data()) {
            p.x = p.x * FOrigCsize + FOrigCentroid.x;
            p.y = p.y * FOrigCsize + FOrigCentroid.y;
        }
    else if (Fxyz)
        for (Tcoords3& p : Fxyz->data())
            for (int j = 1; j <= dims; ++j)
                coord(p, j) = coord(p, j) * FOrigCsize + coord(FOrigCentroid, j);
    // Normalize has overwritten the stored size, centroid and scale, so the saved ones go back
    // after it, and the ranges are taken anew from the restored points.
    FCsize = FOrigCsize;
    for (int j = 1; j <= dims; ++j)
        coord(Fcentroid, j) = coord(FOrigCentroid, j);
    Fscale = FOrigScale;
    MinMax();
}

void TSpecimen::CopyTo(std::unique_ptr<TSpecimen>& other) const
{
    if (!other)
        other = std::make_unique<TSpecimen>(FnLM, FnDims);
    if (other.get() == this)
        return;
    TSpecimen& o = *other;
    if (Fxy)
        Fxy->CopyTo(o.Fxy);
    if (Fxyz)
        Fxyz->CopyTo(o.Fxyz);
    o.FCsize = FCsize;
    const int dims = std::min(FnDims, 3);
    for (int j = 1; j <= dims; ++j)
        coord(o.Fcentroid, j) = coord(Fcentroid, j);
    o.FXmin = FXmin;
    o.FYmin = FYmin;
    o.FXmax = FXmax;
    o.FYmax = FYmax;
    o.FZmin = FZmin;
    o.FZmax = FZmax;
    if (FCurves)
        FCurves->CopyTo(o.FCurves);
    if (FOutlineList)
        FOutlineList->CopyTo(o.FOutlineList);
    // Going through the setters replaces text the target already had, even with an empty one, and
    // creates no text block when neither side has any.
    o.setImageFn(ImageFn());
    o.Fscale = Fscale;
    o.Fid = Fid;
    o.setComment(comment());
    o.setVariables(Variables());
    o.FOrigScale = FOrigScale;
    o.FOrigCsize = FOrigCsize;
    for (int j = 1; j <= dims; ++j)
        coord(o.FOrigCentroid, j) = coord(FOrigCentroid, j);
}

void TdataList::CopyTo(std::unique_ptr<TdataList>& NewData) const
{
    if (!NewData)
        NewData = std::make_unique<TdataList>();
    // Must come before Clear, which would otherwise empty the list being copied.
    if (NewData.get() == this)
        return;
    NewData->Clear();
    NewData->FAnyImages = FAnyImages;
    NewData->FItems.reserve(FItems.size());
    for (const auto& specimen : FItems) {
        // Built with the source's count and dimensions, since TSpecimen::CopyTo does not set these
        // on a target that exists.
        auto copy = std::make_unique<TSpecimen>(specimen->nLM(), specimen->nDims());
        specimen->CopyTo(copy);
        NewData->Add(std::move(copy));
    }
}

}  // namespace marlix
