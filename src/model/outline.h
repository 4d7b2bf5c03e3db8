#pragma once
// One outline of a specimen in one of four representations, and the owning
// list of a specimen's outlines.

#include "model/containers.h"

#include <cstdint>
#include <memory>

namespace marlix {

enum TOutlineKind : std::uint8_t {
    OutlineChain = 0,
    OutlineRadii = 1,
    OutlineRadiiXY = 2,
    OutlineXY = 3,
};

/// Longest chain code an outline can hold.
inline constexpr int MaxChainCodes = 12000;

/// One outline: chain codes, radii, radius end points or boundary points,
/// the store of its kind created with capacity `max`. Elements count from 1;
/// every write beyond n() raises n() to that element. Reads beyond n() of
/// the chain, radii and radius-end-point stores return 0. A write beyond the
/// capacity raises the store's bound message (chain: RangeError). Using an
/// accessor of a store the kind does not have raises ElmkException.
class TOutline {
public:
    TOutline(int max, std::int32_t x1, std::int32_t y1, TOutlineKind kind, double xBar, double yBar);

    int n() const { return Fn; }
    void setN(int n) { Fn = n; }
    int max() const { return Fmax; }
    std::int32_t x1() const { return Fx1; }
    std::int32_t y1() const { return Fy1; }
    double xBar() const { return FxBar; }
    void setXBar(double v) { FxBar = v; }
    double yBar() const { return FyBar; }
    void setYBar(double v) { FyBar = v; }
    TOutlineKind kind() const { return FOutlineKind; }
    bool clockwise() const { return Fclockwise; }
    void setClockwise(bool v) { Fclockwise = v; }
    std::int32_t hObj() const { return FhObj; }
    void setHObj(std::int32_t v) { FhObj = v; }

    /// Chain code i (1..12000; RangeError otherwise).
    std::uint8_t geti(int i) const;
    void Puti(int i, std::uint8_t c);
    /// Radius i.
    double getri(int i) const;
    void putri(int i, double c);
    /// Coordinate j of radius end point i.
    std::int32_t getRij(int i, int j) const;
    void putRij(int i, int j, std::int32_t x);
    /// Coordinate j of boundary point i (no test against n()).
    std::int32_t getPij(int i, int j) const;
    void putPij(int i, int j, std::int32_t x);

    /// Copies into `other`, creating it (same max, x1, y1, kind, xBar, yBar)
    /// when null; then clockwise, elements 1..n, n and hObj.
    void CopyTo(std::unique_ptr<TOutline>& other) const;

    /// Direct views of the stores (null/empty when the kind has none).
    std::span<const std::uint8_t> chain() const;
    const TVect* radii() const { return Fradii.get(); }
    const Tixy* radiiXY() const { return FradiiXY.get(); }
    const Tixy* points() const { return Fpoints.get(); }

private:
    int Fn = 0;
    int Fmax = 0;
    std::int32_t Fx1 = 0;
    std::int32_t Fy1 = 0;
    double FxBar = 0;
    double FyBar = 0;
    TOutlineKind FOutlineKind;
    bool Fclockwise = false;
    std::int32_t FhObj = -1;
    std::unique_ptr<std::uint8_t[]> pChain;
    std::unique_ptr<Tixy> Fpoints;
    std::unique_ptr<TVect> Fradii;
    std::unique_ptr<Tixy> FradiiXY;
};

/// Owning list of outlines, positions from 0.
class TOutlineList : public TOwnedList<TOutline> {
public:
    /// Creates `other` when null, empties it, then appends a copy of every
    /// outline in order.
    void CopyTo(std::unique_ptr<TOutlineList>& other) const;
};

}  // namespace marlix
