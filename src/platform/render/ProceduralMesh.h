#pragma once
/// ProceduralMesh: fills the MeshFilter (or SkinnedMeshRenderer) of its object with a
/// generated shape when it wakes, so scenes can name simple shapes without mesh files.
/// A "bentBar" is a skinned box along Y with `segments` bones, for trying skinning out.
/// Main thread only.

#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/math/Math.h"
#include "platform/render/Mesh.h"

namespace sd {

enum class ProceduralShape { Box = 0, Plane = 1, Sphere = 2, Capsule = 3, BentBar = 4 };

class ProceduralMesh : public Component {
public:
    ProceduralShape shape = ProceduralShape::Box;
    /// Full edge lengths (box, bar), plane width and depth in x and z; radius in x and
    /// height in y for the sphere and capsule. Units.
    Vec3 size{1.0f};
    /// Rows of vertices along the bar (one bone per row above the first), at least 2.
    int segments = 8;

    void Awake() override;
    /// Builds the shape as a fresh mesh. Main thread only.
    static std::shared_ptr<Mesh> Build(ProceduralShape shape, const Vec3& size, int segments);
};

}  // namespace sd
