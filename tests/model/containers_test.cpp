#include "model/lmkcomm.h"

#include <gtest/gtest.h>

#include <string>

namespace marlix {
namespace {

template <class F>
std::string messageOf(F&& f)
{
    try {
        f();
    } catch (const MarlixError& e) {
        return e.what();
    }
    return "<no error>";
}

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
}

}  // namespace
}  // namespace marlix
