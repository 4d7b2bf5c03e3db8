/*
 * Implements the checked element access of the vector and point classes, and the copying of point
 * sets and curve lists. Each accessor tests its 1-based subscripts with inRange, reports a bad one
 * through throwBounds, and only then turns it into a 0-based index with at(). A failed check
 * therefore leaves the container unchanged. The list copy builds on the copy of a single curve.
 */
#include "model/containers.h"

#include <algorithm>

namespace marlix {
namespace detail {

void throwBounds(const char* prefix, long long i)
{
    throw ElmkException(prefix + std::to_string(i));
}

// Both subscripts are printed even when only one is bad: Getij(0, 2) on a Txy ends its message
// with "TXY.get: 0 2".
void throwBounds(const char* prefix, long long i, long long j)
{
    throw ElmkException(prefix + std::to_string(i) + ' ' + std::to_string(j));
}

void throwBounds(const char* prefix, long long i, long long j, long long k)
{
    throw ElmkException(prefix + std::to_string(i) + ' ' + std::to_string(j) + ' ' + std::to_string(k));
}

std::size_t checkedCount(long long n)
{
    // Tested before the cast, since -1 would wrap to the largest std::size_t and ask for an
    // impossible allocation.
    if (n < 0)
        throw RangeError();
    return static_cast<std::size_t>(n);
}

}  // namespace detail

namespace {

// With n = 0 no subscript passes, so an empty container rejects every access.
inline bool inRange(int i, int n)
{
    return i >= 1 && i <= n;
}

// Call only after inRange: i = 0 would wrap to a huge index.
inline std::size_t at(int i)
{
    return static_cast<std::size_t>(i - 1);
}

}  // namespace

using detail::throwBounds;

std::int32_t TiVect::geti(int i) const
{
    if (!inRange(i, n()))
        throwBounds("subscript out of bounds in\nTiVect.geti: ", i);
    return FiVect[at(i)];
}

void TiVect::Puti(int i, std::int32_t ii)
{
    if (!inRange(i, n()))
        throwBounds("subscript out of bounds in\nTiVect.puti: ", i);
    FiVect[at(i)] = ii;
}

double TVect::geti(int i) const
{
    if (!inRange(i, n()))
        throwBounds("subscript out of bounds in\nTVect.geti: ", i);
    return FVect[at(i)];
}

void TVect::Puti(int i, double x)
{
    if (!inRange(i, n()))
        throwBounds("subscript out of bounds in\nTVect.puti: ", i);
    FVect[at(i)] = x;
}

Ticoords Tixy::GetXY(int i) const
{
    if (!inRange(i, n()))
        throwBounds("subscript out of bounds in\nTiXY.putXY: ", i);
    return Fixy[at(i)];
}

void Tixy::PutXY(int i, Ticoords ixy)
{
    if (!inRange(i, n()))
        throwBounds("subscript out of bounds in\nTiXY.putXY: ", i);
    Fixy[at(i)] = ixy;
}

std::int32_t Tixy::Getij(int i, int j) const
{
    if (!inRange(i, n()) || !inRange(j, 2))
        throwBounds("subscript out of bounds in\nTiXY.get: ", i, j);
    const Ticoords& p = Fixy[at(i)];
    // The check above leaves only 1 and 2 for j, so anything but 1 means y.
    return j == 1 ? p.x : p.y;
}

void Tixy::Putij(int i, int j, std::int32_t xx)
{
    if (!inRange(i, n()) || !inRange(j, 2))
        throwBounds("subscript out of bounds in\nTiXY.put: ", i, j);
    // A reference, not a copy, so that the assignment below reaches the stored point.
    Ticoords& p = Fixy[at(i)];
    (j == 1 ? p.x : p.y) = xx;
}

const std::string& Txy::ID() const
{
    // The result is a reference, so a null Fid needs a string that outlives the call; all point
    // sets without an ID share this one.
    static const std::string empty;
    return Fid ? *Fid : empty;
}

// An empty id frees the string, which keeps null as the one form of "no ID"; an existing string is
// reused for a new value.
void Txy::setID(std::string id)
{
    if (id.empty())
        Fid.reset();
    else if (Fid)
        *Fid = std::move(id);
    else
        Fid = std::make_unique<std::string>(std::move(id));
}

Tcoords Txy::GetXY(int i) const
{
    if (!inRange(i, n()))
        throwBounds("subscript out of bounds in\nTXY.putXY: ", i);
    return Fxy[at(i)];
}

void Txy::PutXY(int i, Tcoords xy)
{
    if (!inRange(i, n()))
        throwBounds("subscript out of bounds in\nTXY.putXY: ", i);
    Fxy[at(i)] = xy;
}

double Txy::Getij(int i, int j) const
{
    if (!inRange(i, n()) || !inRange(j, 2))
        throwBounds("subscript out of bounds in\nTXY.get: ", i, j);
    const Tcoords& p = Fxy[at(i)];
    return j == 1 ? p.x : p.y;
}

void Txy::Putij(int i, int j, double xx)
{
    if (!inRange(i, n()) || !inRange(j, 2))
        throwBounds("subscript out of bounds in\nTXY.put: ", i, j);
    Tcoords& p = Fxy[at(i)];
    (j == 1 ? p.x : p.y) = xx;
}

// A larger `other` keeps its extra points: copying 3 points into 5 leaves points 4 and 5 as they
// were. For a smaller one the message names the first subscript that is missing, so 5 points into
// 3 reports 4.
void Txy::CopyTo(std::unique_ptr<Txy>& other) const
{
    if (!other) {
        other = std::make_unique<Txy>(n());
    } else if (other->n() < n()) {
        // Fail before touching anything rather than half-way through.
        throwBounds("subscript out of bounds in\nTXY.putXY: ", other->n() + 1);
    }
    std::copy(Fxy.begin(), Fxy.end(), other->Fxy.begin());
}

Tcoords3 Txyz::GetXYZ(int i) const
{
    if (!inRange(i, n()))
        throwBounds("subscript out of bounds in\nTXYZ.putXYZ: ", i);
    return Fxyz[at(i)];
}

void Txyz::PutXYZ(int i, Tcoords3 xyz)
{
    if (!inRange(i, n()))
        throwBounds("subscript out of bounds in\nTXYZ.putXYZ: ", i);
    Fxyz[at(i)] = xyz;
}

double Txyz::Getij(int i, int j) const
{
    if (!inRange(i, n()) || !inRange(j, 3))
        throwBounds("subscript out of bounds in\nTXYZ.get: ", i, j);
    const Tcoords3& p = Fxyz[at(i)];
    // j is 1, 2 or 3 here, so the last branch is z.
    return j == 1 ? p.x : j == 2 ? p.y : p.z;
}

void Txyz::Putij(int i, int j, double xx)
{
    if (!inRange(i, n()) || !inRange(j, 3))
        throwBounds("subscript out of bounds in\nTXYZ.put: ", i, j);
    Tcoords3& p = Fxyz[at(i)];
    (j == 1 ? p.x : j == 2 ? p.y : p.z) = xx;
}

// Works as the 2-D copy does: the size is checked before the first point is written, and surplus
// points in `other` stay.
void Txyz::CopyTo(std::unique_ptr<Txyz>& other) const
{
    if (!other) {
        other = std::make_unique<Txyz>(n());
    } else if (other->n() < n()) {
        throwBounds("subscript out of bounds in\nTXYZ.putXYZ: ", other->n() + 1);
    }
    std::copy(Fxyz.begin(), Fxyz.end(), other->Fxyz.begin());
}

void TxyList::CopyTo(std::unique_ptr<TxyList>& other) const
{
    if (!other)
        other = std::make_unique<TxyList>();
    // Copying a list onto itself must stop here, because Clear() would destroy the curves about to
    // be read.
    if (other.get() == this)
        return;
    // Unlike the point copies, nothing of the old content survives, whatever its length.
    other->Clear();
    other->FItems.reserve(FItems.size());
    for (const auto& curve : FItems) {
        // Starting from null makes the curve's CopyTo allocate exactly n() points, so its bound
        // error cannot arise. Only points are copied, so the new curves have an empty ID.
        std::unique_ptr<Txy> copy;
        curve->CopyTo(copy);
        other->Add(std::move(copy));
    }
}

}  // namespace marlix
