/*
 * Turns specimens into flat coordinate lists and gathers those of one common form into a single
 * block for alignment. ShapeOf flattens one specimen; CollectConfigurations first counts the
 * forms, then goes through the shapes again and either appends each one or records why it was left
 * out. Results refer to shapes by their index in the given vector, so that vector must keep its
 * order while they are used.
 */
#include "model/specimen_shapes.h"

#include "model/specimen.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>

namespace marlix {

SpecimenShape ShapeOf(const TSpecimen& s, long long number, std::string name, long long line)
{
    SpecimenShape shape;
    shape.number = number;
    shape.line = line;
    shape.name = std::move(name);
    // Same rule as the TSpecimen constructor: anything but 2 counts as 3-D. If the matching
    // container is absent, coords stays empty and the shape has 0 landmarks.
    shape.dims = s.nDims() == 2 ? 2 : 3;
    const int n = s.nLM();
    shape.coords.reserve(static_cast<std::size_t>(n * shape.dims));
    if (shape.dims == 2 && s.xy()) {
        // The count and the container can be set separately, and first() must not ask for more
        // than is there: a count of 5 with 3 stored points gives 6 numbers.
        for (const Tcoords& p : s.xy()->data().first(std::min(static_cast<std::size_t>(n), s.xy()->data().size()))) {
            shape.coords.push_back(p.x);
            shape.coords.push_back(p.y);
        }
    } else if (shape.dims == 3 && s.xyz()) {
        for (const Tcoords3& p : s.xyz()->data().first(std::min(static_cast<std::size_t>(n), s.xyz()->data().size()))) {
            shape.coords.push_back(p.x);
            shape.coords.push_back(p.y);
            shape.coords.push_back(p.z);
        }
    }
    return shape;
}

ShapeSet CollectConfigurations(const std::vector<SpecimenShape>& shapes)
{
    ShapeSet set;
    if (shapes.empty())
        return set;
    // The most common form, the earliest on a tie: one odd first specimen
    // must not leave all the others out.
    std::map<std::pair<int, int>, std::pair<std::size_t, std::size_t>> forms;  // (dims, p) -> (count, first)
    std::map<int, std::size_t> dimsCounts;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        // Only the first shape of a form sets the index; later ones find the entry and just raise
        // its count.
        auto& form = forms.try_emplace({shapes[i].dims, shapes[i].landmarkCount()}, 0, i).first->second;
        ++form.first;
        ++dimsCounts[shapes[i].dims];
    }
    const auto common = std::max_element(forms.begin(), forms.end(), [](const auto& a, const auto& b) {
        // On equal counts the form seen later ranks lower, so the maximum is the earliest. With 3
        // shapes each and first indices 4 and 0, the form starting at 0 wins.
        return a.second.first < b.second.first || (a.second.first == b.second.first && a.second.second > b.second.second);
    });
    const int k = common->first.first;
    const int p = common->first.second;
    const std::size_t total = shapes.size();
    // Counts every landmark number in these dimensions, as the dimension reason needs. With 5
    // shapes of 14 landmarks in 2-D, 2 of 12 in 2-D and 3 in 3-D, withDims is 7 and withForm 5.
    const std::size_t withDims = dimsCounts[k];
    const std::size_t withForm = common->second.first;
    set.configurations.landmarks = p;
    set.configurations.dims = k;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const SpecimenShape& s = shapes[i];
        // Stays empty for a shape that is accepted; otherwise the first test that fails gives the
        // reason. If the common form itself has no landmarks, every shape is left out.
        std::string why;
        if (s.dims != k)
            why = std::to_string(s.dims) + " dimensions, while " + std::to_string(withDims) + " of " +
                  std::to_string(total) + " specimens have " + std::to_string(k);
        else if (s.landmarkCount() != p)
            why = std::to_string(s.landmarkCount()) + " landmarks, while " + std::to_string(withForm) + " of " +
                  std::to_string(total) + " specimens have " + std::to_string(p);
        else if (p == 0)
            why = "no landmarks";
        else {
            bool finite = true;
            bool apart = false;
            for (std::size_t q = 0; q < s.coords.size(); ++q) {
                finite = finite && std::isfinite(s.coords[q]);
                // Compares each coordinate with the same one of the first landmark: for k = 2, q =
                // 5 is the third landmark's y and is compared with index 1. One difference is
                // enough.
                apart = apart || s.coords[q] != s.coords[q % static_cast<std::size_t>(k)];
            }
            if (!finite)
                why = "a coordinate that is not a number";
            else if (!apart)
                why = "all landmarks on one point";
        }
        if (!why.empty()) {
            set.leftOut.push_back({i, std::move(why)});
            continue;
        }
        // Both appends belong together: they keep configuration c and shapes[c] in step. If shape
        // 1 of three is left out, shapes holds 0 and 2.
        set.configurations.coords.insert(set.configurations.coords.end(), s.coords.begin(), s.coords.end());
        set.shapes.push_back(i);
    }
    return set;
}

}  // namespace marlix
