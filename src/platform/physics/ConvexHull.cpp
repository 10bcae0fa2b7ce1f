/*
 * Turns a cloud of points into a closed convex hull: corner points, outward face planes, a
 * bounding box and a second set of corners pulled in by a small margin. Nothing is kept between
 * calls. Each early return hands back a hull whose valid flag is still false and whose error tells
 * the reason. The stages depend on their order: the planes are turned outward by the centroid of
 * the corners, and the margin comes from the box around them.
 */
#include "platform/physics/ConvexHull.h"

#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <cmath>

namespace sd {

ConvexHull BuildConvexHull(const std::vector<Vec3>& points) {
    ConvexHull hull;
    // Distinct points first: a cut piece often repeats its cap's rim vertices.
    std::vector<Vec3> unique;
    for (const Vec3& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            continue;
        bool seen = false;
        for (const Vec3& q : unique)
            if (glm::dot(p - q, p - q) < 1e-12f) {
                seen = true;
                break;
            }
        if (!seen)
            unique.push_back(p);
        // Ends the quadratic search at 65 distinct points. The list serves the count test below
        // and nothing else; the hull is built from the whole input.
        if (unique.size() >= 4 && unique.size() > 64)
            break;  // enough to know it is not degenerate
    }
    if (unique.size() < 4) {
        hull.error = "a convex hull needs at least four distinct points, it got " +
                     std::to_string(unique.size());
        return hull;
    }
    // This pass reads the raw input again, so non-finite points have to be dropped a second time.
    // Duplicates may stay.
    std::vector<float> coords;
    coords.reserve(points.size() * 3);
    for (const Vec3& p : points)
        if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z))
            coords.insert(coords.end(), {p.x, p.y, p.z});
    btConvexHullComputer computer;
    computer.compute(coords.data(), 3 * static_cast<int>(sizeof(float)),
                     static_cast<int>(coords.size() / 3), 0.0f, 0.0f);
    if (computer.vertices.size() < 4 || computer.faces.size() < 4) {
        hull.error = "the points lie in one plane or on one line";
        return hull;
    }
    for (int i = 0; i < computer.vertices.size(); ++i) {
        const btVector3& v = computer.vertices[i];
        hull.points.emplace_back(v.x(), v.y(), v.z());
    }
    btVector3 centroid(0, 0, 0);
    for (int i = 0; i < computer.vertices.size(); ++i) centroid += computer.vertices[i];
    centroid /= static_cast<btScalar>(computer.vertices.size());
    for (int f = 0; f < computer.faces.size(); ++f) {
        // Walk the face's edges; three corners give its plane (Bullet winds faces outward).
        const btConvexHullComputer::Edge* first = &computer.edges[computer.faces[f]];
        const btConvexHullComputer::Edge* e = first;
        std::vector<btVector3> corners;
        do {
            corners.push_back(computer.vertices[e->getSourceVertex()]);
            e = e->getNextEdgeOfFace();
        } while (e != first && corners.size() < 1000);
        // The cross products of the corner fan add up to twice the face area along its normal, so
        // one sliver triangle does not spoil the direction.
        btVector3 normal(0, 0, 0);
        for (std::size_t i = 1; i + 1 < corners.size(); ++i)
            normal += (corners[i] - corners[0]).cross(corners[i + 1] - corners[0]);
        if (normal.length2() < 1e-20f)
            continue;
        normal.normalize();
        if (normal.dot(centroid - corners[0]) > 0)
            normal = -normal;  // always pointing out
        // A face at x = 2 with normal (1, 0, 0) gets w = -2; a point at x = 1 then gives 1 - 2 =
        // -1, which is inside.
        hull.planes.emplace_back(normal.x(), normal.y(), normal.z(), -normal.dot(corners[0]));
    }
    // Faces without area were skipped above, so the count is tested again, and the lists are
    // emptied so that a refused hull carries no geometry.
    if (hull.planes.size() < 4) {
        hull.error = "the points lie in one plane or on one line";
        hull.points.clear();
        hull.planes.clear();
        return hull;
    }
    hull.boundsMin = hull.boundsMax = hull.points[0];
    for (const Vec3& p : hull.points) {
        hull.boundsMin = glm::min(hull.boundsMin, p);
        hull.boundsMax = glm::max(hull.boundsMax, p);
    }
    // Bullet pads a convex shape by its margin; a shape of faces pulled in by that much rests
    // where the hull's faces are (a hull of a box rests like a box collider of that size).
    const Vec3 ext = hull.boundsMax - hull.boundsMin;
    // A tenth of the thinnest side, at most 2 cm: a plate 0.1 m thick gets 0.01 m, a 1 m cube gets
    // 0.02 m.
    hull.margin = std::min(0.02f, 0.1f * std::min({ext.x, ext.y, ext.z}));
    btConvexHullComputer inset;
    // A negative result means the faces could not be pulled in that far. insetPoints then stays
    // empty and the hull is still valid.
    if (inset.compute(&hull.points[0].x, static_cast<int>(sizeof(Vec3)),
                      static_cast<int>(hull.points.size()), hull.margin, 0.0f) >= 0.0f &&
        inset.vertices.size() >= 4) {
        hull.insetPoints.reserve(static_cast<std::size_t>(inset.vertices.size()));
        for (int i = 0; i < inset.vertices.size(); ++i) {
            const btVector3& v = inset.vertices[i];
            hull.insetPoints.emplace_back(v.x(), v.y(), v.z());
        }
    }
    hull.valid = true;
    return hull;
}

}  // namespace sd
