#pragma once
// Owning coordinate and vector containers and the owning lists built on them.
// Element access is 1-based and checked (ElmkException with the bound
// message); list positions count from 0 (ListIndexError).

#include "model/lmkcnst.h"
#include "model/number_format.h"

#include <algorithm>
#include <cstdint>
#include <climits>
#include <memory>
#include <ranges>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace marlix {

class TextReader;

namespace detail {
/// Throws ElmkException("<prefix><i>") or ("<prefix><i> <j>" ...).
[[noreturn]] void throwBounds(const char* prefix, long long i);
[[noreturn]] void throwBounds(const char* prefix, long long i, long long j);
[[noreturn]] void throwBounds(const char* prefix, long long i, long long j, long long k);
/// Size of a new container; a negative count raises RangeError.
std::size_t checkedCount(long long n);
}  // namespace detail

/// Fixed-size owning array: a pointer and a 32-bit count (lighter than a
/// vector for the millions of small point sets a large file holds).
template <class T>
class FixedArray {
public:
    explicit FixedArray(std::size_t n)
        : FData(n ? std::make_unique<T[]>(n) : nullptr), Fn(static_cast<std::int32_t>(n))
    {
        if (n > static_cast<std::size_t>(INT32_MAX))
            throw RangeError();
    }
    FixedArray(const FixedArray& o) : FixedArray(o.size()) { std::copy(o.begin(), o.end(), begin()); }
    FixedArray& operator=(const FixedArray& o)
    {
        if (this != &o)
            *this = FixedArray(o);
        return *this;
    }
    FixedArray(FixedArray&&) noexcept = default;
    FixedArray& operator=(FixedArray&&) noexcept = default;

    std::size_t size() const { return static_cast<std::size_t>(Fn); }
    T* begin() { return FData.get(); }
    T* end() { return FData.get() + Fn; }
    const T* begin() const { return FData.get(); }
    const T* end() const { return FData.get() + Fn; }
    T& operator[](std::size_t i) { return FData[i]; }
    const T& operator[](std::size_t i) const { return FData[i]; }
    operator std::span<T>() { return {begin(), size()}; }
    operator std::span<const T>() const { return {begin(), size()}; }

    bool operator==(const FixedArray& o) const { return std::equal(begin(), end(), o.begin(), o.end()); }

private:
    std::unique_ptr<T[]> FData;
    std::int32_t Fn = 0;
};

/// Integer vector of n elements, 1-based: geti(i) / Puti(i, v).
class TiVect {
public:
    explicit TiVect(int n) : FiVect(detail::checkedCount(n)) {}

    int n() const { return static_cast<int>(FiVect.size()); }
    std::int32_t geti(int i) const;
    void Puti(int i, std::int32_t ii);

    /// Unchecked 0-based view for hot loops.
    std::span<std::int32_t> data() { return FiVect; }
    std::span<const std::int32_t> data() const { return FiVect; }

    bool operator==(const TiVect&) const = default;

private:
    std::vector<std::int32_t> FiVect;
};

/// Real vector of n elements, 1-based: geti(i) / Puti(i, x); carries an
/// average and a comment that callers may use freely.
class TVect {
public:
    explicit TVect(int n) : FVect(detail::checkedCount(n)) {}

    int n() const { return static_cast<int>(FVect.size()); }
    double geti(int i) const;
    void Puti(int i, double x);

    const std::string& comment() const { return Fcomment; }
    void setComment(std::string c) { Fcomment = std::move(c); }
    double Average() const { return FAverage; }
    void setAverage(double a) { FAverage = a; }

    std::span<double> data() { return FVect; }
    std::span<const double> data() const { return FVect; }

    bool operator==(const TVect&) const = default;

private:
    std::vector<double> FVect;
    double FAverage = 0;
    std::string Fcomment;
};

/// Integer 2-D points, 1-based: GetXY(i) / PutXY(i, p); Getij(i, j) with
/// j = 1 for x, 2 for y.
class Tixy {
public:
    explicit Tixy(int n) : Fixy(detail::checkedCount(n)) {}

    int n() const { return static_cast<int>(Fixy.size()); }
    Ticoords GetXY(int i) const;
    void PutXY(int i, Ticoords ixy);
    std::int32_t Getij(int i, int j) const;
    void Putij(int i, int j, std::int32_t xx);

    std::span<Ticoords> data() { return Fixy; }
    std::span<const Ticoords> data() const { return Fixy; }

    bool operator==(const Tixy&) const = default;

private:
    std::vector<Ticoords> Fixy;
};

/// Real 2-D points (landmarks of a 2-D specimen, or one curve), 1-based:
/// GetXY(i) / PutXY(i, p); Getij(i, j) with j = 1 for x, 2 for y.
class Txy {
public:
    explicit Txy(int n) : Fxy(detail::checkedCount(n)) {}

    int n() const { return static_cast<int>(Fxy.size()); }
    const std::string& ID() const;
    void setID(std::string id);

    Tcoords GetXY(int i) const;
    void PutXY(int i, Tcoords xy);
    double Getij(int i, int j) const;
    void Putij(int i, int j, double xx);

    /// Copies the points (not the ID) into `other`, creating it with the same
    /// n when it is null. An existing `other` with fewer points raises the
    /// putXY bound message and is left unchanged.
    void CopyTo(std::unique_ptr<Txy>& other) const;

    /// Reads n coordinate lines "x y" (implemented with the text reader).
    void ReadFile(TextReader& f, const NumberFormat& fmt);

    std::span<Tcoords> data() { return Fxy; }
    std::span<const Tcoords> data() const { return Fxy; }

    bool operator==(const Txy& o) const { return Fxy == o.Fxy && ID() == o.ID(); }

    Txy(const Txy& o) : Fxy(o.Fxy), Fid(o.Fid ? std::make_unique<std::string>(*o.Fid) : nullptr) {}
    Txy& operator=(const Txy& o)
    {
        if (this != &o)
            *this = Txy(o);
        return *this;
    }
    Txy(Txy&&) noexcept = default;
    Txy& operator=(Txy&&) noexcept = default;

private:
    FixedArray<Tcoords> Fxy;
    std::unique_ptr<std::string> Fid;  // rarely set: null while empty
};

/// Real 3-D points (landmarks of a 3-D specimen), 1-based: GetXYZ(i) /
/// PutXYZ(i, p); Getij(i, j) with j = 1..3 for x, y, z.
class Txyz {
public:
    explicit Txyz(int n) : Fxyz(detail::checkedCount(n)) {}

    int n() const { return static_cast<int>(Fxyz.size()); }
    Tcoords3 GetXYZ(int i) const;
    void PutXYZ(int i, Tcoords3 xyz);
    double Getij(int i, int j) const;
    void Putij(int i, int j, double xx);

    /// As Txy::CopyTo (putXYZ bound message for a smaller `other`).
    void CopyTo(std::unique_ptr<Txyz>& other) const;

    /// Reads n coordinate lines "x y z" (implemented with the text reader).
    void ReadFile(TextReader& f, const NumberFormat& fmt);

    std::span<Tcoords3> data() { return Fxyz; }
    std::span<const Tcoords3> data() const { return Fxyz; }

    bool operator==(const Txyz&) const = default;

private:
    FixedArray<Tcoords3> Fxyz;
};

/// Ordered list that owns its items (never null). Positions count from 0;
/// a bad position raises ListIndexError. Extract/Add move items between
/// lists without copying.
template <class T>
class TOwnedList {
public:
    TOwnedList() = default;
    TOwnedList(TOwnedList&&) noexcept = default;
    TOwnedList& operator=(TOwnedList&&) noexcept = default;

    int Count() const { return static_cast<int>(FItems.size()); }
    bool empty() const { return FItems.empty(); }

    T& Items(int pos) { return *FItems[checkPos(pos)]; }
    const T& Items(int pos) const { return *FItems[checkPos(pos)]; }
    T& operator[](int pos) { return Items(pos); }
    const T& operator[](int pos) const { return Items(pos); }

    /// Appends `item` (must not be null) and returns it.
    T& Add(std::unique_ptr<T> item)
    {
        T& ref = *item;
        FItems.push_back(std::move(item));
        return ref;
    }
    /// Inserts at `pos` (0..Count()).
    T& Insert(int pos, std::unique_ptr<T> item)
    {
        if (pos < 0 || pos > Count())
            throw ListIndexError(pos);
        T& ref = *item;
        FItems.insert(FItems.begin() + pos, std::move(item));
        return ref;
    }
    /// Destroys the item at `pos`.
    void Delete(int pos) { FItems.erase(FItems.begin() + checkPos(pos)); }
    /// Removes the item at `pos` and hands it over.
    std::unique_ptr<T> Extract(int pos)
    {
        auto it = FItems.begin() + checkPos(pos);
        std::unique_ptr<T> item = std::move(*it);
        FItems.erase(it);
        return item;
    }
    /// Moves the item at `curPos` so that it ends up at `newPos`.
    void Move(int curPos, int newPos)
    {
        checkPos(curPos);
        checkPos(newPos);
        auto item = std::move(FItems[static_cast<std::size_t>(curPos)]);
        FItems.erase(FItems.begin() + curPos);
        FItems.insert(FItems.begin() + newPos, std::move(item));
    }
    void Exchange(int a, int b) { std::swap(FItems[checkPos(a)], FItems[checkPos(b)]); }
    /// Destroys every item.
    void Clear() { FItems.clear(); }

    /// Iteration over the items as T&.
    auto all() { return FItems | std::views::transform([](auto& p) -> T& { return *p; }); }
    auto all() const { return FItems | std::views::transform([](const auto& p) -> const T& { return *p; }); }
    /// The owning pointers themselves (e.g. for std::sort of the list).
    std::vector<std::unique_ptr<T>>& items() { return FItems; }
    const std::vector<std::unique_ptr<T>>& items() const { return FItems; }

protected:
    std::size_t checkPos(int pos) const
    {
        if (pos < 0 || pos >= Count())
            throw ListIndexError(pos);
        return static_cast<std::size_t>(pos);
    }

    std::vector<std::unique_ptr<T>> FItems;
};

/// Owning list of integer point sets.
class TixyList : public TOwnedList<Tixy> {};

/// Owning list of curves.
class TxyList : public TOwnedList<Txy> {
public:
    /// Creates `other` when null, empties it, then appends a deep copy of
    /// every curve in order.
    void CopyTo(std::unique_ptr<TxyList>& other) const;
};

}  // namespace marlix
