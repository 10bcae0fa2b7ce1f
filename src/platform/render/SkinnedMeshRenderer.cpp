/*
 * Turns bone transforms into one matrix per bind pose and can freeze the resulting pose into a
 * plain mesh. ComputeSkinMatrices yields world-space matrices; BakeMesh calls it, moves them into
 * this object's space and runs the CPU skinning on them.
 */
#include "platform/render/SkinnedMeshRenderer.h"

#include "platform/core/Assert.h"
#include "platform/render/Skinning.h"
#include "platform/render/detail/RenderLists.h"

namespace sd {

void SkinnedMeshRenderer::ComputeSkinMatrices(std::vector<Mat4>& out) const {
    SD_ASSERT_MAIN_THREAD();
    out.clear();
    if (!sharedMesh)
        return;
    const auto& bind = sharedMesh->bindposes();
    const Mat4& own = transform()->localToWorldMatrix();
    out.resize(bind.size());
    // The bind poses set the count: with 5 bind poses and 3 bones, entries 3 and 4 take `own`;
    // surplus bones are ignored.
    for (std::size_t i = 0; i < bind.size(); ++i) {
        Transform* b = i < bones.size() ? bones[i].Get() : nullptr;
        // A lost bone holds its vertices where the mesh itself sits, not at the world origin.
        out[i] = b ? b->localToWorldMatrix() * bind[i] : own;
    }
}

void SkinnedMeshRenderer::BakeMesh(Mesh& out) const {
    SD_ASSERT_MAIN_THREAD();
    if (!sharedMesh) {
        out.Clear();
        return;
    }
    std::vector<Mat4> skin;
    ComputeSkinMatrices(skin);
    Mat4 toLocal = transform()->worldToLocalMatrix();
    // A lost bone's matrix becomes toLocal * own, the identity up to rounding, which agrees with
    // the Mat4(1.0f) passed below for unweighted vertices.
    for (auto& m : skin) m = toLocal * m;
    const Mesh& src = *sharedMesh;
    std::vector<Vec3> p(src.positions().size()), n(src.normals().size());
    SkinPositions(src.positions(), src.boneWeights(), skin, Mat4(1.0f), p);
    SkinNormals(src.normals(), src.boneWeights(), skin, Mat4(1.0f), n);
    MeshArrays a = src.CopyArrays();
    a.positions = std::move(p);
    a.normals = std::move(n);
    // The baked mesh holds its pose: it is drawn without bones.
    a.boneWeights.clear();
    a.bindposes.clear();
    out.SetArrays(std::move(a));
}

// Replaces the base version without calling it, so this object enters the skinned list only.
void SkinnedMeshRenderer::OnEnable() {
    detail::RenderLists::Add(detail::RenderLists::Get().skinnedRenderers, this);
}
void SkinnedMeshRenderer::OnDisable() {
    detail::RenderLists::Remove(detail::RenderLists::Get().skinnedRenderers, this);
}

}  // namespace sd
