#pragma once
/// The slicing plane and its side test, and how cut openings are closed. Any thread.

#include <cstdint>

#include "platform/math/Math.h"

namespace sd::slicing {

/// How cut openings are closed.
enum class CapMode : std::int32_t {
    FORCE_ADD = 0,      ///< cap every outline, closed or open
    FORCE_NOT_ADD = 1,  ///< no caps
    ONLY_ADD_LOOP = 2,  ///< cap closed outlines only (the default)
};

/// A plane as a unit normal and a distance: points p with dot(normal, p) + distance = 0 lie on it.
struct SlicePlane {
    Vec3 normal{0.0f, 0.0f, 0.0f};  ///< unit length (zero for the all-zero plane)
    float distance = 0.0f;

    /// The plane with the given normal (any length, scaled to unit length) through `point`.
    static SlicePlane FromNormalAndPoint(const Vec3& normal, const Vec3& point) {
        SlicePlane p;
        p.normal = math::Normalize(normal);
        p.distance = -glm::dot(p.normal, point);
        return p;
    }
    /// Signed distance of a point (world units).
    float GetDistanceToPoint(const Vec3& p) const { return glm::dot(normal, p) + distance; }
    /// The side test used everywhere in slicing: positive strictly; a point on the plane is
    /// negative.
    bool GetSide(const Vec3& p) const { return glm::dot(normal, p) + distance > 0.0f; }
};

}  // namespace sd::slicing
