#pragma once
// What a view can see: the six planes of a camera's (or the light's) view volume, tested
// against world boxes. The test is conservative: a box near a corner of the volume may pass
// though it is just outside, but a box that reaches into the volume always passes.
// Render layer only; any thread (plain data).

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "platform/math/Math.h"
#include "platform/render/Mesh.h"

namespace sd::detail {

/// A box in world space after `m`, from its centre and half sizes (cheaper than eight
/// corners, and just as tight for an affine `m`).
inline MeshBounds WorldBounds(const MeshBounds& local, const Mat4& m) {
    Vec3 c = Vec3(m * Vec4(local.center(), 1.0f));
    Vec3 e = local.extents();
    Vec3 r(0.0f);
    for (int col = 0; col < 3; ++col) r += glm::abs(Vec3(m[col])) * e[col];
    return {c - r, c + r};
}

/// Grows `into` by `b`; an `into` whose min is above its max is empty.
inline void Grow(MeshBounds& into, const MeshBounds& b) {
    into.min = glm::min(into.min, b.min);
    into.max = glm::max(into.max, b.max);
}

/// A box that holds nothing; growing it by a box gives that box.
inline MeshBounds EmptyBounds() {
    constexpr float big = std::numeric_limits<float>::max();
    return {Vec3(big), Vec3(-big)};
}

inline bool IsEmpty(const MeshBounds& b) {
    return b.min.x > b.max.x;
}

struct Frustum {
    // Plane (n, d): a point p is inside when dot(n, p) + d >= 0.
    std::array<Vec4, 6> planes{};

    /// The planes of a view-projection matrix with GL's clip space (-w <= x, y, z <= w);
    /// perspective and orthographic alike.
    static Frustum FromViewProjection(const Mat4& vp) {
        auto row = [&](int r) { return Vec4(vp[0][r], vp[1][r], vp[2][r], vp[3][r]); };
        Vec4 x = row(0), y = row(1), z = row(2), w = row(3);
        return {{w + x, w - x, w + y, w - y, w + z, w - z}};
    }

    /// True unless the box lies wholly outside one of the planes.
    bool Intersects(const MeshBounds& b) const {
        for (const Vec4& p : planes) {
            // The corner furthest along the plane's normal.
            Vec3 far(p.x >= 0.0f ? b.max.x : b.min.x, p.y >= 0.0f ? b.max.y : b.min.y,
                     p.z >= 0.0f ? b.max.z : b.min.z);
            if (p.x * far.x + p.y * far.y + p.z * far.z + p.w < 0.0f)
                return false;
        }
        return true;
    }
};

}  // namespace sd::detail
