#pragma once
/// MeshCollider: a shape given by a mesh, either as its convex hull (`convex`, any body) or
/// as the triangles themselves (static and kinematic colliders only; a triangle mesh on a
/// dynamic body falls back to its hull with a warning). Positions are local metres.
/// Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics/Collider.h"

namespace sd {

struct ConvexHull;

class MeshCollider : public Collider {
public:
    /// Use the convex hull of `vertices` rather than the triangles.
    bool convex = false;
    /// Mesh positions, local metres.
    std::vector<Vec3> vertices;
    /// Triangle list, three indices into `vertices` each (ignored when convex).
    std::vector<int> triangles;

    /// Replaces the mesh (positions and triangle list).
    void SetMesh(std::vector<Vec3> positions, std::vector<int> triangleIndices);
    /// Uses a hull built elsewhere (a worker, see BuildConvexHull) as it is, with no work per
    /// point or face on this thread beyond copying; sets `convex` and `vertices` (its corners).
    /// The hull stays in use until SetMesh or SetConvexPoints replaces it.
    void SetConvexHull(ConvexHull hull);
    /// Uses the convex hull of a point list; sets `convex`.
    void SetConvexPoints(std::vector<Vec3> points);

    ShapeDesc Describe() const override;

private:
    std::shared_ptr<const ConvexHull> hull_;
    std::uint64_t version_ = 1;
};

}  // namespace sd
