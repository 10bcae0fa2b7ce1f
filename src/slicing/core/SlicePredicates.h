#pragma once
/// The numeric predicates of the cut, in one place so that the core and the reference cut in
/// `tests/slicing/support` evaluate them bit for bit the same. Any thread.

#include <cstdint>

#include "platform/math/Math.h"

namespace sd::slicing {

/// Position equality of the caps: the float distance is below 8 x the smallest positive float
/// (2^-146). In practice the positions are identical. sqrt(d2) < 2^-146 holds exactly when
/// d2 == 0 (the square root of the smallest positive float is about 3.7e-23; NaN fails both).
inline bool SamePosition(const Vec3& a, const Vec3& b) {
    const Vec3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z == 0.0f;
}

/// A hash key for `SamePosition`: equal keys for every pair of same positions. Coordinates of
/// magnitude below 2^-40 map to zero (there two distinct floats can still be "the same"); above it
/// the same position means the same float, so the key is its bits. Equal keys do not imply the
/// same position: always confirm with `SamePosition`.
std::uint64_t PositionKey(const Vec3& p);

/// The side of a vertex against the plane, one bit each so that a triangle's three can be or-ed.
inline constexpr std::uint8_t kPositive = 1;
inline constexpr std::uint8_t kNegative = 2;
inline constexpr std::uint8_t kOnPlane = 4;

/// How far from the plane a vertex still lies on it: 1e-6 of the mesh's size (the longest side of
/// its world bounding box), some sixteen float steps of its coordinates. Such a vertex is on the
/// plane for every triangle that shares it, so the cut neither divides a triangle into a sliver
/// at it nor breaks the outline there.
inline float OnPlaneTolerance(float meshSize) {
    return meshSize * 1e-6f;
}

/// The side of a vertex at signed distance `distance`: positive beyond `tolerance`, on the plane
/// within it, negative below it (NaN is negative, as the strict side test has it).
inline std::uint8_t SideOf(float distance, float tolerance) {
    const bool positive = distance > tolerance;
    const bool negative = !(distance >= -tolerance);
    return static_cast<std::uint8_t>(positive | (negative << 1) | (!(positive | negative) << 2));
}

/// The least rotation that turns `normal` onto +Z (half a turn about an XY-plane axis when it
/// points exactly along -Z).
Quat PlaneToXYRotation(const Vec3& normal);

/// The corner test of cap clipping: z of (p2 - apex) x (p1 - apex).
inline float CornerZ(const Vec2& apex, const Vec2& p1, const Vec2& p2) {
    return (p2.x - apex.x) * (p1.y - apex.y) - (p2.y - apex.y) * (p1.x - apex.x);
}

/// The corner passes for this orientation: z > 0 for clockWise, z < 0 otherwise (NaN never). A
/// corner of three collinear points (a straight run of the outline along a flat face) is no ear:
/// clipping it would make a triangle of no area.
inline bool CornerPasses(float z, bool clockWise) {
    return clockWise ? z > 0.0f : z < 0.0f;
}

/// The edge tests of the ear triangle (a, b, c) with corner value z (its orientation, not 0): q
/// strictly on the inner side of the edges b-c and c-a, and on the inner side of the diagonal a-b
/// or on it (a point on the diagonal, a straight run of the outline meeting it, would be left
/// with a triangle of no area or a crack). A point at a corner's position never passes (an edge
/// test at it gives exactly 0); NaN never passes.
inline bool EarSidesContain(const Vec2& a, const Vec2& b, const Vec2& c, float z, const Vec2& q) {
    auto side = [](const Vec2& s, const Vec2& e, const Vec2& p) {
        return (e.x - s.x) * (p.y - s.y) - (e.y - s.y) * (p.x - s.x);
    };
    const float o1 = side(a, b, q), o2 = side(b, c, q), o3 = side(c, a, q);
    if (z > 0.0f)
        return o1 >= 0.0f && o2 > 0.0f && o3 > 0.0f;
    return o1 <= 0.0f && o2 < 0.0f && o3 < 0.0f;
}
/// Whether q lies strictly inside the ear triangle (a, b, c) of a clip with corner value z: inside
/// the corners' bounding box and passing `EarSidesContain`.
inline bool EarStrictlyContains(const Vec2& a, const Vec2& b, const Vec2& c, float z,
                                const Vec2& boxMin, const Vec2& boxMax, const Vec2& q) {
    if (q.x < boxMin.x || q.x > boxMax.x || q.y < boxMin.y || q.y > boxMax.y)
        return false;
    return EarSidesContain(a, b, c, z, q);
}
/// The same with the corners' bounding box computed here.
inline bool EarStrictlyContains(const Vec2& a, const Vec2& b, const Vec2& c, float z,
                                const Vec2& q) {
    return EarStrictlyContains(a, b, c, z, glm::min(glm::min(a, b), c), glm::max(glm::max(a, b), c),
                               q);
}

}  // namespace sd::slicing
