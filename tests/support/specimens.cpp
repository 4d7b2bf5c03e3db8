/*
 * Builds specimens from lists of points, with the landmark count taken from the list's length, and
 * reads landmarks back as points.
 */
#include "support/specimens.h"

namespace marlix::test {

std::unique_ptr<TSpecimen> Specimen2D(std::initializer_list<Tcoords> points, std::string id)
{
    auto s = std::make_unique<TSpecimen>(static_cast<int>(points.size()), 2);
    int i = 0;
    for (const Tcoords& p : points)
        s->PutXY(++i, p);
    s->setID(std::move(id));
    s->Centroids();
    s->MinMax();
    return s;
}

std::unique_ptr<TSpecimen> Specimen3D(std::initializer_list<Tcoords3> points, std::string id)
{
    auto s = std::make_unique<TSpecimen>(static_cast<int>(points.size()), 3);
    int i = 0;
    for (const Tcoords3& p : points) {
        ++i;
        s->putXY3(i, 1, p.x);
        s->putXY3(i, 2, p.y);
        s->putXY3(i, 3, p.z);
    }
    s->setID(std::move(id));
    // Called once all coordinates are in place.
    s->Centroids();
    s->MinMax();
    return s;
}

Tcoords LM(const TSpecimen& s, int i)
{
    // Dimension 1 is x and 2 is y; the z of a 3-D specimen is left out.
    return Tcoords{s.getXY3(i, 1), s.getXY3(i, 2)};
}

}  // namespace marlix::test
