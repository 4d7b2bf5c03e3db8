#pragma once
// The landmarks of a file's specimens as the alignment, the outlier check
// and the plots need them: coordinates and where each specimen came from,
// nothing else. Specimens that cannot be aligned with the most common
// form are left out and named with the reason.

#include "model/procrustes.h"

#include <cstddef>
#include <string>
#include <vector>

namespace marlix {

class TSpecimen;

struct SpecimenShape {
    long long number = 0;  // 1-based position in the file
    long long line = 0;    // its LM= or LM3= line; 0 when unknown (QMX)
    std::string name;      // its ID, else its image name, else empty
    int dims = 2;
    std::vector<double> coords;  // landmark j, coordinate d at j * dims + d

    int landmarkCount() const { return static_cast<int>(coords.size()) / dims; }
};

/// The landmarks of `s` (2 or 3 coordinates each, as its dimensions say).
SpecimenShape ShapeOf(const TSpecimen& s, long long number, std::string name, long long line = 0);

struct LeftOutShape {
    std::size_t shape = 0;  // index in the shapes given
    std::string reason;     // "12 landmarks, while 94 of 95 specimens have 14"
};

struct ShapeSet {
    Configurations configurations;
    /// Configuration c holds shapes[c]'s landmarks.
    std::vector<std::size_t> shapes;
    std::vector<LeftOutShape> leftOut;
};

/// The configurations of the shapes that have the most common landmark count
/// and dimensions (the earliest of equally common ones), finite coordinates
/// and landmarks not all on one point; the others are left out with their
/// reason.
ShapeSet CollectConfigurations(const std::vector<SpecimenShape>& shapes);

}  // namespace marlix
