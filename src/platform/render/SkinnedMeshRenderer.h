#pragma once
/// SkinnedMeshRenderer: draws a mesh bent by bones. Vertex i follows the bones named by its
/// bone weights: skin matrix b = bones[b].localToWorld * bindposes[b]. The bone list has no
/// small limit (every cut through the mesh appends cloned bones); a bone that is gone or missing
/// holds its vertices on this object's transform. Main thread only.

#include <memory>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"

namespace sd {

class SkinnedMeshRenderer : public Renderer {
public:
    /// The mesh with bone weights and bind poses.
    std::shared_ptr<Mesh> sharedMesh;
    /// One transform per bind pose.
    std::vector<Ref<Transform>> bones;
    /// The bone the skeleton hangs from (bounds follow it); may be empty.
    Ref<Transform> rootBone;

    /// This frame's skin matrices, one per bind pose (world space).
    void ComputeSkinMatrices(std::vector<Mat4>& out) const;
    /// Writes the current pose into `out` (vertices relative to this object's transform),
    /// skinned on the CPU; the other arrays are shared with the mesh, not copied.
    void BakeMesh(Mesh& out) const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace sd
