#include "platform/render/Renderer.h"

#include "platform/render/detail/RenderLists.h"

namespace sd {

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    if (sharedMaterials.empty())
        sharedMaterials.push_back(std::move(m));
    else
        sharedMaterials.front() = std::move(m);
}

void Renderer::OnEnable() {
    detail::RenderLists::Add(detail::RenderLists::Get().renderers, this);
}
void Renderer::OnDisable() {
    detail::RenderLists::Remove(detail::RenderLists::Get().renderers, this);
}

}  // namespace sd
