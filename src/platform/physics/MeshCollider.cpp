/*
 * Holds the mesh or finished hull of a collider and describes it through borrowed pointers. Each
 * setter replaces the data, raises the version and only then calls ShapeChanged.
 */
#include "platform/physics/MeshCollider.h"

#include "platform/core/Assert.h"
#include "platform/physics/ConvexHull.h"

namespace sd {

void MeshCollider::SetMesh(std::vector<Vec3> positions, std::vector<int> triangleIndices) {
    SD_ASSERT_MAIN_THREAD();
    vertices = std::move(positions);
    triangles = std::move(triangleIndices);
    hull_.reset();
    ++version_;
    ShapeChanged();
}

void MeshCollider::SetConvexHull(ConvexHull hull) {
    SD_ASSERT_MAIN_THREAD();
    // The corners are copied first, because the next line moves the hull away.
    vertices = hull.points;
    hull_ = std::make_shared<const ConvexHull>(std::move(hull));
    triangles.clear();
    convex = true;
    ++version_;
    ShapeChanged();
}

void MeshCollider::SetConvexPoints(std::vector<Vec3> points) {
    SD_ASSERT_MAIN_THREAD();
    vertices = std::move(points);
    triangles.clear();
    hull_.reset();
    convex = true;
    ++version_;
    ShapeChanged();
}

ShapeDesc MeshCollider::Describe() const {
    ShapeDesc d;
    d.kind = convex ? ShapeDesc::Kind::ConvexPoints : ShapeDesc::Kind::TriangleMesh;
    d.points = &vertices;
    d.triangles = &triangles;
    d.hull = convex ? hull_.get() : nullptr;
    // Direct edits of the lists are noticed when their lengths change; SetMesh always is.
    d.meshVersion = version_ * 1000003u + vertices.size() * 31u + triangles.size();
    return d;
}

}  // namespace sd
