/*
 * Exercises TOutline, whose kind, given at construction, decides which one of four stores it
 * holds, and TOutlineList, which owns outlines. Writes put a value in the store and raise n to the
 * highest subscript written, and reads are then judged against n or against the store itself,
 * depending on the kind. Subscripts start at 1, whereas list positions start at 0. Failures are
 * compared by message text, so rewording an error breaks these tests.
 */
#include "model/lmkcomm.h"
#include "support/errors.h"

#include <gtest/gtest.h>

namespace marlix {
namespace {

using test::messageOf;

TEST(Outline, CreateSetsTheKindsStoreOnly)
{
    TOutline chain(5, 10, 20, OutlineChain, 0, 0);
    EXPECT_EQ(chain.n(), 0);
    EXPECT_EQ(chain.max(), 5);
    EXPECT_EQ(chain.x1(), 10);
    EXPECT_EQ(chain.y1(), 20);
    EXPECT_EQ(chain.hObj(), -1);
    EXPECT_FALSE(chain.clockwise());
    EXPECT_EQ(chain.chain().size(), 5u);
    // Stores of the other kinds stay null, so a caller has to check the kind or the pointer before
    // using one.
    EXPECT_EQ(chain.radii(), nullptr);
    EXPECT_EQ(chain.points(), nullptr);

    TOutline radii(4, 1, 2, OutlineRadii, 3.5, 4.5);
    ASSERT_NE(radii.radii(), nullptr);
    EXPECT_EQ(radii.radii()->n(), 4);
    EXPECT_EQ(radii.xBar(), 3.5);
    EXPECT_EQ(radii.yBar(), 4.5);
    EXPECT_EQ(radii.radiiXY(), nullptr);

    EXPECT_NE(TOutline(3, 0, 0, OutlineRadiiXY, 0, 0).radiiXY(), nullptr);
    EXPECT_NE(TOutline(3, 0, 0, OutlineXY, 0, 0).points(), nullptr);
    EXPECT_EQ(messageOf([&] { chain.getri(1); }), "Outline has no radii");
}

TEST(Outline, WritesRaiseCountAndReadsBeyondCountGiveZero)
{
    TOutline chain(10, 0, 0, OutlineChain, 0, 0);
    // Writing code 3 first takes n from 0 straight to 3, since n follows the highest subscript and
    // not the number of writes.
    chain.Puti(3, 7);
    EXPECT_EQ(chain.n(), 3);
    EXPECT_EQ(chain.geti(3), 7);
    EXPECT_EQ(chain.geti(4), 0);
    // Reads accept subscripts 1 to 12000 whatever was allocated (10 here) and give 0 past n; 0 and
    // 12001 throw.
    EXPECT_EQ(chain.geti(12000), 0);
    EXPECT_THROW(chain.geti(0), RangeError);
    EXPECT_THROW(chain.geti(12001), RangeError);
    // Past the allocated codes: refused instead of writing into foreign memory.
    EXPECT_THROW(chain.Puti(11, 1), RangeError);
    EXPECT_EQ(chain.n(), 3);

    TOutline radii(10, 0, 0, OutlineRadii, 0, 0);
    radii.putri(1, 1.5);
    radii.putri(2, 2.5);
    // Skipping 3 and 4 still makes n 5, and the two gaps read as 0.
    radii.putri(5, 5.5);
    EXPECT_EQ(radii.n(), 5);
    EXPECT_EQ(radii.getri(3), 0);
    EXPECT_EQ(radii.getri(4), 0);
    EXPECT_EQ(radii.getri(5), 5.5);
    EXPECT_EQ(radii.getri(6), 0);
    // The message names TVect because the store refuses the subscript; n must stay 5, so it may
    // rise only after the write succeeds.
    EXPECT_EQ(messageOf([&] { radii.putri(11, 1); }), "subscript out of bounds in\nTVect.puti: 11");
    EXPECT_EQ(radii.n(), 5);

    TOutline ends(2, 0, 0, OutlineRadiiXY, 0, 0);
    ends.putRij(1, 2, -4);
    EXPECT_EQ(ends.n(), 1);
    EXPECT_EQ(ends.getRij(1, 2), -4);
    EXPECT_EQ(ends.getRij(2, 1), 0);
    EXPECT_EQ(messageOf([&] { ends.putRij(3, 1, 0); }), "subscript out of bounds in\nTiXY.put: 3 1");

    TOutline points(2, 0, 0, OutlineXY, 0, 0);
    points.putPij(1, 1, 8);
    EXPECT_EQ(points.getPij(2, 2), 0);  // the store answers, not n
    EXPECT_EQ(messageOf([&] { points.getPij(3, 1); }), "subscript out of bounds in\nTiXY.get: 3 1");
    EXPECT_EQ(messageOf([&] { points.putPij(1, 3, 0); }), "subscript out of bounds in\nTiXY.put: 1 3");
}

TEST(Outline, CopyToCopiesEveryKind)
{
    TOutline chain(4, 3, 4, OutlineChain, 0, 0);
    chain.Puti(1, 2);
    chain.Puti(2, 6);
    chain.setHObj(17);
    TOutline radii(4, 1, 2, OutlineRadii, 0.5, 0.25);
    radii.putri(1, 1.5);
    radii.putri(3, 3.5);
    radii.setClockwise(true);
    TOutline ends(3, 0, 0, OutlineRadiiXY, 1, 1);
    ends.putRij(2, 1, 5);
    ends.putRij(2, 2, 6);
    TOutline points(3, 0, 0, OutlineXY, 0, 0);
    points.putPij(1, 1, -1);
    points.putPij(3, 2, 9);

    // The list order fixes the positions read below: 0 chain, 1 radii, 2 ends, 3 points.
    TOutlineList list;
    for (TOutline* o : {&chain, &radii, &ends, &points}) {
        std::unique_ptr<TOutline> copy;
        o->CopyTo(copy);
        list.Add(std::move(copy));
    }
    std::unique_ptr<TOutlineList> copies;
    // Each outline is now copied a second time, once by its own CopyTo and once through the list,
    // so both paths must keep every field checked below.
    list.CopyTo(copies);
    ASSERT_EQ(copies->Count(), 4);

    const TOutline& c = (*copies)[0];
    EXPECT_EQ(c.kind(), OutlineChain);
    EXPECT_EQ(c.n(), 2);
    EXPECT_EQ(c.max(), 4);
    EXPECT_EQ(c.x1(), 3);
    EXPECT_EQ(c.y1(), 4);
    EXPECT_EQ(c.geti(2), 6);
    EXPECT_EQ(c.hObj(), 17);

    const TOutline& r = (*copies)[1];
    EXPECT_TRUE(r.clockwise());
    EXPECT_EQ(r.n(), 3);
    EXPECT_EQ(r.getri(1), 1.5);
    EXPECT_EQ(r.getri(3), 3.5);
    EXPECT_EQ(r.xBar(), 0.5);
    EXPECT_EQ(r.yBar(), 0.25);
    EXPECT_EQ(r.hObj(), -1);

    EXPECT_EQ(*(*copies)[2].radiiXY(), *ends.radiiXY());
    EXPECT_EQ((*copies)[2].n(), 2);
    EXPECT_EQ(*(*copies)[3].points(), *points.points());
    EXPECT_EQ((*copies)[3].n(), 3);

    // The copies are independent of the originals.
    list[1].putri(1, 100);
    EXPECT_EQ(r.getri(1), 1.5);
}

}  // namespace
}  // namespace marlix
