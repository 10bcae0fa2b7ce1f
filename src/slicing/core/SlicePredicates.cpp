#include "slicing/core/SlicePredicates.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace sd::slicing {

std::uint64_t PositionKey(const Vec3& p) {
    auto bits = [](float c) -> std::uint64_t {
        if (std::fabs(c) < 0x1p-40f)
            return 0;
        return std::bit_cast<std::uint32_t>(c);
    };
    // The three 32-bit patterns folded by odd multipliers; collisions are resolved by
    // SamePosition, and the tables fold the high bits into their slot index.
    const std::uint64_t h =
        (bits(p.x) << 32 | bits(p.y)) * 0x9E3779B97F4A7C15ull ^ bits(p.z) * 0xC2B2AE3D27D4EB4Full;
    return h ^ (h >> 29);
}

Quat PlaneToXYRotation(const Vec3& normal) {
    return math::FromToRotation(normal, math::Forward);
}

}  // namespace sd::slicing
