/*
 * Checks the containers of numbers and points and the list that owns Txy items. Elements and
 * coordinates count from 1, list positions from 0, and a number outside the range throws with an
 * exact text, which messageOf makes available for comparison. CopyTo takes a unique_ptr: it
 * creates the target if that is null and otherwise fills the one that is there. Many checks change
 * one side after a copy to show that nothing is shared.
 */
#include "model/lmkcomm.h"
#include "support/errors.h"

#include <gtest/gtest.h>

#include <string>

namespace marlix {
namespace {

using test::messageOf;

TEST(Containers, BoundMessages)
{
    TiVect iv(3);
    TVect v(3);
    Tixy ixy(3);
    Txy xy(3);
    Txyz xyz(3);
    struct Case {
        std::string expected;
        std::string actual;
    };
    // The texts are part of the contract, letter for letter. For points, a failing GetXY reports
    // the same "putXY" as PutXY does. Txy and Tixy have coordinates 1 and 2, so "1 3" is refused,
    // while Txyz takes 3 and refuses 4.
    const Case cases[] = {
        {"subscript out of bounds in\nTiVect.geti: 0", messageOf([&] { iv.geti(0); })},
        {"subscript out of bounds in\nTiVect.geti: 4", messageOf([&] { iv.geti(4); })},
        {"subscript out of bounds in\nTiVect.puti: 4", messageOf([&] { iv.Puti(4, 1); })},
        {"subscript out of bounds in\nTVect.geti: -1", messageOf([&] { v.geti(-1); })},
        {"subscript out of bounds in\nTVect.puti: 4", messageOf([&] { v.Puti(4, 1); })},
        {"subscript out of bounds in\nTiXY.putXY: 0", messageOf([&] { ixy.GetXY(0); })},
        {"subscript out of bounds in\nTiXY.putXY: 4", messageOf([&] { ixy.PutXY(4, {}); })},
        {"subscript out of bounds in\nTiXY.get: 1 3", messageOf([&] { ixy.Getij(1, 3); })},
        {"subscript out of bounds in\nTiXY.put: 4 1", messageOf([&] { ixy.Putij(4, 1, 0); })},
        {"subscript out of bounds in\nTXY.putXY: 0", messageOf([&] { xy.GetXY(0); })},
        {"subscript out of bounds in\nTXY.putXY: 4", messageOf([&] { xy.PutXY(4, {}); })},
        {"subscript out of bounds in\nTXY.get: 1 3", messageOf([&] { xy.Getij(1, 3); })},
        {"subscript out of bounds in\nTXY.put: 0 1", messageOf([&] { xy.Putij(0, 1, 0); })},
        {"subscript out of bounds in\nTXYZ.putXYZ: 4", messageOf([&] { xyz.GetXYZ(4); })},
        {"subscript out of bounds in\nTXYZ.putXYZ: 0", messageOf([&] { xyz.PutXYZ(0, {}); })},
        {"subscript out of bounds in\nTXYZ.get: 1 4", messageOf([&] { xyz.Getij(1, 4); })},
        {"subscript out of bounds in\nTXYZ.put: 1 0", messageOf([&] { xyz.Putij(1, 0, 0); })},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected);
    // The table compares texts only, so the type of the exception is checked here.
    EXPECT_THROW(iv.geti(4), ElmkException);
}

TEST(Containers, FirstAndLastElementsAndCoordinateNumbers)
{
    TiVect iv(3);
    iv.Puti(1, 7);
    iv.Puti(3, -9);
    EXPECT_EQ(iv.geti(1), 7);
    // Element 2 was not written, so this shows that new elements start at 0.
    EXPECT_EQ(iv.geti(2), 0);
    EXPECT_EQ(iv.geti(3), -9);

    Txyz xyz(2);
    xyz.Putij(2, 3, 4.5);
    xyz.Putij(2, 1, 1.5);
    EXPECT_EQ(xyz.Getij(2, 3), 4.5);
    EXPECT_EQ(xyz.GetXYZ(2), (Tcoords3{1.5, 0, 4.5}));

    Txy xy(1);
    xy.Putij(1, 2, -2);
    EXPECT_EQ(xy.GetXY(1), (Tcoords{0, -2}));

    // A size of zero is a valid empty container; a negative one is refused in the constructor.
    EXPECT_EQ(Txy(0).n(), 0);
    EXPECT_THROW(Txy(-1), RangeError);
}

TEST(Containers, CopyToNullCreatesEqualContainer)
{
    Txyz src(3);
    for (int i = 1; i <= 3; ++i)
        src.PutXYZ(i, {i * 1.0, i * 2.0, i * -3.0});
    std::unique_ptr<Txyz> dst;
    src.CopyTo(dst);
    ASSERT_TRUE(dst);
    EXPECT_EQ(*dst, src);
    // Writing to the copy must leave the source at 1.0, so the two cannot share their store.
    dst->Putij(1, 1, 99);
    EXPECT_EQ(src.Getij(1, 1), 1.0);
}

TEST(Containers, CopyToExistingFillsPointsButNotID)
{
    Txy src(2);
    src.PutXY(1, {1, 2});
    src.PutXY(2, {3, 4});
    src.setID("source");

    auto bigger = std::make_unique<Txy>(3);
    bigger->PutXY(3, {9, 9});
    bigger->setID("keep");
    // Only the two points of the source are written. The third point and the ID of the target stay
    // as they were.
    src.CopyTo(bigger);
    EXPECT_EQ(bigger->n(), 3);
    EXPECT_EQ(bigger->GetXY(2), (Tcoords{3, 4}));
    EXPECT_EQ(bigger->GetXY(3), (Tcoords{9, 9}));
    EXPECT_EQ(bigger->ID(), "keep");

    auto smaller = std::make_unique<Txy>(1);
    smaller->PutXY(1, {5, 5});
    // The text names point 2, yet point 1 still holds {5, 5} and not the {1, 2} of the source, so
    // a copy that does not fit fails before it changes the target.
    EXPECT_EQ(messageOf([&] { src.CopyTo(smaller); }), "subscript out of bounds in\nTXY.putXY: 2");
    EXPECT_EQ(smaller->GetXY(1), (Tcoords{5, 5}));

    auto smaller3 = std::make_unique<Txyz>(0);
    EXPECT_EQ(messageOf([&] { Txyz(1).CopyTo(smaller3); }), "subscript out of bounds in\nTXYZ.putXYZ: 1");
}

TEST(Containers, TxyListCopyIsDeepAndReplacesOldItems)
{
    TxyList src;
    // Add takes ownership and returns a reference to the item now in the list, so it can be filled
    // in the same statement.
    src.Add(std::make_unique<Txy>(2)).PutXY(2, {1, 1});
    src.Add(std::make_unique<Txy>(1)).PutXY(1, {2, 2});

    auto dst = std::make_unique<TxyList>();
    dst->Add(std::make_unique<Txy>(5));
    src.CopyTo(dst);
    // Two, not three: the item of five points that the target held before is gone.
    ASSERT_EQ(dst->Count(), 2);
    EXPECT_EQ((*dst)[0], src[0]);
    EXPECT_EQ((*dst)[1], src[1]);
    (*dst)[0].PutXY(2, {7, 7});
    EXPECT_EQ(src[0].GetXY(2), (Tcoords{1, 1}));

    std::unique_ptr<TxyList> none;
    // Copying an empty list still creates a list, so the pointer is not null afterwards.
    TxyList().CopyTo(none);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->Count(), 0);
}

TEST(Containers, ListPositionsCountFromZero)
{
    TxyList list;
    for (int n = 1; n <= 4; ++n)
        list.Add(std::make_unique<Txy>(n));
    // Each item has a different number of points, so the digits joined together show the order of
    // the list: "1234" at the start.
    auto sizes = [&] {
        std::string s;
        for (const Txy& c : list.all())
            s += std::to_string(c.n());
        return s;
    };
    EXPECT_EQ(messageOf([&] { list.Items(4); }), "List index out of bounds (4)");
    EXPECT_EQ(messageOf([&] { list.Delete(-1); }), "List index out of bounds (-1)");
    // Insert accepts positions from 0 to Count, so with four items 5 is the first one refused.
    // Inserting at Count appends, as Insert(3) does further down with three items.
    EXPECT_EQ(messageOf([&] { list.Insert(5, std::make_unique<Txy>(9)); }), "List index out of bounds (5)");

    // Move takes the item out first, and the new position counts in the shortened list: moving 3
    // to 1 in "2341" lifts out the 1, leaves "234" and gives "2134".
    list.Move(0, 3);
    EXPECT_EQ(sizes(), "2341");
    list.Move(3, 1);
    EXPECT_EQ(sizes(), "2134");
    // Extract hands the item over to the caller instead of destroying it, so it can be put back
    // with Insert.
    auto taken = list.Extract(2);
    EXPECT_EQ(taken->n(), 3);
    EXPECT_EQ(sizes(), "214");
    list.Insert(3, std::move(taken));
    list.Insert(0, std::make_unique<Txy>(9));
    EXPECT_EQ(sizes(), "92143");
    list.Exchange(0, 4);
    list.Delete(1);
    EXPECT_EQ(sizes(), "3149");
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

}  // namespace
}  // namespace marlix
