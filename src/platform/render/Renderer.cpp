/*
 * Keeps a renderer in the shared mesh renderer list while it is enabled, and gives it a private
 * first material on demand.
 */
#include "platform/render/Renderer.h"

#include "platform/core/Assert.h"
#include "platform/core/GameObject.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/detail/RenderLists.h"

namespace sd {

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    SD_ASSERT_MAIN_THREAD();
    if (sharedMaterials.empty())
        sharedMaterials.push_back(std::move(m));
    else
        sharedMaterials.front() = std::move(m);
}

// Slot 0 decides: while it still holds own_, the same copy comes back. Once SetSharedMaterial puts
// another material there, the next call clones that one, and edits through the older pointer no
// longer reach slot 0.
std::shared_ptr<Material> Renderer::material() {
    SD_ASSERT_MAIN_THREAD();
    // Once made, the copy stays this renderer's until someone puts another shared one in.
    if (own_ && !sharedMaterials.empty() && sharedMaterials.front() == own_)
        return own_;
    std::shared_ptr<Material> shared = sharedMaterial();
    own_ = shared ? shared->Clone() : std::make_shared<Material>();
    SetSharedMaterial(own_);
    return own_;
}

void Renderer::FindMeshFilter() {
    meshFilter_ = GetComponent<MeshFilter>();
}

void Renderer::OnEnable() {
    FindMeshFilter();
    detail::RenderLists::Add(detail::RenderLists::Get().meshRenderers, this);
}
void Renderer::OnDisable() {
    detail::RenderLists::Remove(detail::RenderLists::Get().meshRenderers, this);
}

}  // namespace sd
