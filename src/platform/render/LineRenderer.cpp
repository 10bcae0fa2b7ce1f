/*
 * Turns a list of points into a ribbon mesh that faces the camera, built anew on each BuildMesh
 * call because its shape depends on the camera position. Points are brought to world space, each
 * gives a pair of vertices, and neighbouring pairs are joined by two triangles. Enabling and
 * disabling the component enters it in the shared render list and removes it.
 */
#include "platform/render/LineRenderer.h"

#include "platform/core/Assert.h"
#include "platform/core/Transform.h"
#include "platform/render/detail/RenderLists.h"

namespace sd {

void LineRenderer::SetPosition(int index, const Vec3& p) {
    SD_ASSERT_MAIN_THREAD();
    if (index < 0)
        return;
    // Growing fills the gap with p too: with 2 points, setting index 4 makes points 2, 3 and 4
    // equal p.
    if (index >= positionCount())
        positions.resize(static_cast<std::size_t>(index) + 1, p);
    positions[static_cast<std::size_t>(index)] = p;
}

const std::shared_ptr<Mesh>& LineRenderer::BuildMesh(const Vec3& cameraPosition) {
    SD_ASSERT_MAIN_THREAD();
    if (!mesh_)
        mesh_ = std::make_shared<Mesh>();
    MeshArrays a;
    auto& tris = a.submeshes.emplace_back();
    std::size_t n = positions.size();
    // With fewer than two points the mesh gets one empty submesh; this also keeps n - 1 from being
    // zero below.
    if (n >= 2) {
        std::vector<Vec3> world(n);
        for (std::size_t i = 0; i < n; ++i)
            world[i] = useWorldSpace ? positions[i] : transform()->TransformPoint(positions[i]);
        for (std::size_t i = 0; i < n; ++i) {
            float t = static_cast<float>(i) / static_cast<float>(n - 1);
            // Direction from the previous to the next point; the clamped indices make it one-sided
            // at both ends.
            Vec3 along = world[std::min(i + 1, n - 1)] - world[i > 0 ? i - 1 : 0];
            // The strip turns its face to the camera so a thin line never vanishes edge-on.
            Vec3 side = math::Normalize(glm::cross(along, cameraPosition - world[i]));
            float half = math::Lerp(startWidth, endWidth, t) * 0.5f;
            Vec4 c = glm::mix(startColor, endColor, t);
            a.positions.push_back(world[i] - side * half);
            a.positions.push_back(world[i] + side * half);
            a.colors.push_back(c);
            a.colors.push_back(c);
            a.uvs[0].push_back({t, 0.0f});
            a.uvs[0].push_back({t, 1.0f});
            a.normals.push_back(math::Normalize(cameraPosition - world[i]));
            a.normals.push_back(a.normals.back());
            if (i + 1 < n) {
                // Point i owns vertices 2i and 2i + 1, so segment 1 uses 2, 3, 4 and 4, 3, 5.
                auto b = static_cast<std::uint32_t>(i * 2);
                tris.insert(tris.end(), {b, b + 1, b + 2, b + 2, b + 1, b + 3});
            }
        }
    }
    mesh_->SetArrays(std::move(a));
    return mesh_;
}

void LineRenderer::OnEnable() {
    detail::RenderLists::Add(detail::RenderLists::Get().lineRenderers, this);
}
void LineRenderer::OnDisable() {
    detail::RenderLists::Remove(detail::RenderLists::Get().lineRenderers, this);
}

}  // namespace sd
