#pragma once
// The message an action fails with.

#include "model/lmkcnst.h"

#include <string>

namespace marlix::test {

/// The message of the MarlixError `f` raises, or "<no error>".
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

}  // namespace marlix::test
