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
    // A 64-bit mix of the three 32-bit patterns; collisions are resolved by SamePosition.
    std::uint64_t h = bits(p.x) * 0x9E3779B97F4A7C15ull;
    h ^= (bits(p.y) + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2)) * 0xC2B2AE3D27D4EB4Full;
    h ^= (bits(p.z) + 0x165667B19E3779F9ull + (h << 6) + (h >> 2)) * 0x94D049BB133111EBull;
    return h ^ (h >> 29);
}

Quat PlaneToXYRotation(const Vec3& normal) {
    return math::FromToRotation(normal, math::Forward);
}

}  // namespace sd::slicing
