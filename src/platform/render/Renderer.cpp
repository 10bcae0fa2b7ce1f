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
