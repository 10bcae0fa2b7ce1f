/*
 * Enabling a light puts it in the shared render list and disabling takes it out; main() reads the
 * front entry.
 */
#include "platform/render/Light.h"

#include "platform/core/Assert.h"
#include "platform/render/detail/RenderLists.h"

namespace sd {

Light* Light::main() {
    SD_ASSERT_MAIN_THREAD();
    const auto& l = detail::RenderLists::Get().lights;
    return l.empty() ? nullptr : l.front();
}

void Light::OnEnable() {
    detail::RenderLists::Add(detail::RenderLists::Get().lights, this);
}
void Light::OnDisable() {
    detail::RenderLists::Remove(detail::RenderLists::Get().lights, this);
}

}  // namespace sd
