#pragma once
/// The clipping of one cap loop into triangles, for the cap procedure of `SliceTarget`. Any thread.

#include <cstdint>
#include <vector>

#include "platform/math/Math.h"

namespace sd::slicing {

/// The triangles (three loop entries each) of the loop `loop` whose projected points are `Q`:
/// the clipping in orientation B, or in orientation A when that gives strictly more.
std::vector<std::int32_t> ClipCapLoop(const std::vector<std::int32_t>& loop,
                                      const std::vector<Vec2>& Q);

}  // namespace sd::slicing
