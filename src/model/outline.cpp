/*
 * Keeps one outline in the form its kind selects: chain codes, radii, radius end points or points.
 * The constructor allocates that store alone, and the element methods of the other forms fail
 * through noStore. Fmax is fixed at construction, while Fn grows to the highest element written.
 * Copying passes elements 1..Fn through these same methods, and a list copies its outlines one by
 * one.
 */
#include "model/outline.h"

#include <algorithm>

namespace marlix {

namespace {

[[noreturn]] void noStore(const char* what)
{
    throw ElmkException(std::string("Outline has no ") + what);
}

}  // namespace

TOutline::TOutline(int max, std::int32_t x1, std::int32_t y1, TOutlineKind kind, double xBar, double yBar)
    : Fmax(static_cast<int>(detail::checkedCount(max))), Fx1(x1), Fy1(y1), FxBar(xBar), FyBar(yBar),
      FOutlineKind(kind)
{
    switch (kind) {
    case OutlineChain:
        // Fmax itself is not capped, so each use of the codes must repeat this minimum.
        pChain = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(std::min(max, MaxChainCodes)));
        break;
    case OutlineRadii:
        Fradii = std::make_unique<TVect>(max);
        break;
    case OutlineRadiiXY:
        FradiiXY = std::make_unique<Tixy>(max);
        break;
    case OutlineXY:
        Fpoints = std::make_unique<Tixy>(max);
        break;
    }
}

std::span<const std::uint8_t> TOutline::chain() const
{
    if (!pChain)
        return {};
    return {pChain.get(), static_cast<std::size_t>(std::min(Fmax, MaxChainCodes))};
}

std::uint8_t TOutline::geti(int i) const
{
    if (i < 1 || i > MaxChainCodes)
        throw RangeError();
    if (!pChain)
        noStore("chain codes");
    // With Fn = 5, code 6 reads as 0, while a number above MaxChainCodes has already raised
    // RangeError.
    if (i > Fn || i > std::min(Fmax, MaxChainCodes))
        return 0;
    return pChain[static_cast<std::size_t>(i - 1)];
}

void TOutline::Puti(int i, std::uint8_t c)
{
    // Writing past the allocated codes would corrupt memory: refuse it.
    if (i < 1 || i > std::min(Fmax, MaxChainCodes))
        throw RangeError();
    if (!pChain)
        noStore("chain codes");
    pChain[static_cast<std::size_t>(i - 1)] = c;
    // Writing code 7 when Fn is 3 makes codes 4 to 6 count too; in a new store they are 0.
    if (i > Fn)
        Fn = i;
}

double TOutline::getri(int i) const
{
    if (!Fradii)
        noStore("radii");
    // This comes before the store is asked, so even a number past Fmax gives 0.
    if (i > Fn)
        return 0;
    return Fradii->geti(i);
}

void TOutline::putri(int i, double c)
{
    if (!Fradii)
        noStore("radii");
    Fradii->Puti(i, c);
    if (i > Fn)
        Fn = i;
}

std::int32_t TOutline::getRij(int i, int j) const
{
    if (!FradiiXY)
        noStore("radius end points");
    if (i > Fn)
        return 0;
    return FradiiXY->Getij(i, j);
}

void TOutline::putRij(int i, int j, std::int32_t x)
{
    if (!FradiiXY)
        noStore("radius end points");
    FradiiXY->Putij(i, j, x);
    if (i > Fn)
        Fn = i;
}

std::int32_t TOutline::getPij(int i, int j) const
{
    if (!Fpoints)
        noStore("points");
    // Unlike radii, points beyond Fn are not answered with 0 here; the store is asked directly.
    return Fpoints->Getij(i, j);
}

void TOutline::putPij(int i, int j, std::int32_t x)
{
    if (!Fpoints)
        noStore("points");
    Fpoints->Putij(i, j, x);
    if (i > Fn)
        Fn = i;
}

void TOutline::CopyTo(std::unique_ptr<TOutline>& other) const
{
    if (!other)
        other = std::make_unique<TOutline>(Fmax, Fx1, Fy1, FOutlineKind, FxBar, FyBar);
    TOutline& o = *other;
    o.Fclockwise = Fclockwise;
    // An existing target must have this outline's kind and room for Fn elements, since the puts go
    // to its own store.
    switch (FOutlineKind) {
    case OutlineChain:
        for (int i = 1; i <= Fn; ++i)
            o.Puti(i, geti(i));
        break;
    case OutlineRadii:
        for (int i = 1; i <= Fn; ++i)
            o.putri(i, getri(i));
        break;
    case OutlineRadiiXY:
        for (int i = 1; i <= Fn; ++i) {
            o.putRij(i, 1, getRij(i, 1));
            o.putRij(i, 2, getRij(i, 2));
        }
        break;
    case OutlineXY:
        for (int i = 1; i <= Fn; ++i) {
            o.putPij(i, 1, getPij(i, 1));
            o.putPij(i, 2, getPij(i, 2));
        }
        break;
    }
    // The puts can only raise the count: 3 radii copied over 10 would otherwise still count as 10.
    o.Fn = Fn;
    o.FhObj = FhObj;
}

void TOutlineList::CopyTo(std::unique_ptr<TOutlineList>& other) const
{
    if (!other)
        other = std::make_unique<TOutlineList>();
    // Must come before Clear, which would otherwise act on the very list being copied.
    if (other.get() == this)
        return;
    other->Clear();
    other->FItems.reserve(FItems.size());
    for (const auto& outline : FItems) {
        std::unique_ptr<TOutline> copy;
        outline->CopyTo(copy);
        other->Add(std::move(copy));
    }
}

}  // namespace marlix
