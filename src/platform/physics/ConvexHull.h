#pragma once
/// Convex hulls built from plain points, for convex mesh colliders. The slicer builds the
/// hull of each cut collider piece on a worker and hands the finished hull to a MeshCollider
/// on the main thread, which puts it into the simulation as it is (no work per face there).
/// Pure functions of their arguments; any thread, workers included.
///
///     ConvexHull hull = BuildConvexHull(piece.positions);   // worker
///     if (hull.valid) collider->SetConvexHull(hull);       // main thread
#include <string>
#include <vector>

#include "platform/math/Math.h"

namespace sd {

/// A closed convex hull: its corner points and its face planes.
struct ConvexHull {
    /// Corner points of the hull, in the space of the input points (metres).
    std::vector<Vec3> points;
    /// Face planes (unit normal xyz pointing out, w = -dot(normal, point on face)); a point p
    /// is inside when dot(normal, p) + w <= 0 for every plane.
    std::vector<Vec4> planes;
    /// The corner points with every face pulled in by `margin`: what the collision shape is
    /// made of, since the physics world pads a convex shape by its margin. Empty when the hull
    /// is too thin to pull in; the shape then uses `points` with a hairline margin.
    std::vector<Vec3> insetPoints;
    /// How far the faces of `insetPoints` lie inside the hull's, metres.
    float margin = 0.0f;
    /// The box around `points`, metres.
    Vec3 boundsMin{0.0f}, boundsMax{0.0f};
    /// False when the input had fewer than four distinct points or all of them in a plane.
    bool valid = false;
    /// Why the hull is not valid (empty when it is).
    std::string error;
};

/// The convex hull of `points`. Points closer than 1e-6 m count as one. Any thread.
[[nodiscard]] ConvexHull BuildConvexHull(const std::vector<Vec3>& points);

}  // namespace sd
