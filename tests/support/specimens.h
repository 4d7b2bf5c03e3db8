#pragma once
// Small specimens built from coordinates.

#include "model/specimen.h"

#include <initializer_list>
#include <memory>
#include <string>

namespace marlix::test {

/// A 2-D specimen with landmark i at (points[i-1].x, points[i-1].y).
std::unique_ptr<TSpecimen> Specimen2D(std::initializer_list<Tcoords> points, std::string id = {});

/// A 3-D specimen with landmark i at points[i-1].
std::unique_ptr<TSpecimen> Specimen3D(std::initializer_list<Tcoords3> points, std::string id = {});

/// Landmark i of specimen s as (x, y).
Tcoords LM(const TSpecimen& s, int i);

}  // namespace marlix::test
