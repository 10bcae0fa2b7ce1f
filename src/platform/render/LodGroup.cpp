/*
 * Picks a detail level from the share of the view height the object covers and enables that
 * level's renderers. LateUpdate chooses again but touches renderers only when the result differs
 * from current_, while OnEnable and SetLevels on an active group apply it at once. Disabling the
 * group turns the renderers of all levels back on.
 */
#include "platform/render/LodGroup.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Assert.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"

namespace sd {

int LodGroup::ChooseLevel() const {
    SD_ASSERT_MAIN_THREAD();
    if (levels.empty())
        return -1;
    const Camera* cam = Camera::main();
    if (!cam)
        return 0;
    const Vec3 scale = transform()->lossyScale();
    const float height =
        size * std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    const float distance = glm::length(transform()->position() - cam->transform()->position());
    const float half = std::tan(cam->fieldOfView * 0.5f * math::Deg2Rad);
    if (distance <= 1e-5f || half <= 1e-6f)
        return 0;
    // Height 2 at distance 10 with a 90 degree field of view gives 2 / (2 * 10 * 1) = 0.1.
    const float share = height / (2.0f * distance * half);
    // The first match wins, so thresholds must run from high to low. Below them all the result is
    // -1, which matches no index in Show and disables every level.
    for (std::size_t i = 0; i < levels.size(); ++i)
        if (share >= levels[i].screenRelativeTransitionHeight)
            return static_cast<int>(i);
    return -1;
}

void LodGroup::Show(int level) {
    current_ = level;
    for (std::size_t i = 0; i < levels.size(); ++i)
        for (const Ref<Renderer>& r : levels[i].renderers)
            if (Renderer* renderer = r.Get())
                renderer->SetEnabled(static_cast<int>(i) == level);
}

void LodGroup::SetLevels(std::vector<LodLevel> newLevels) {
    SD_ASSERT_MAIN_THREAD();
    levels = std::move(newLevels);
    if (isActiveAndEnabled())
        Show(ChooseLevel());
}

void LodGroup::OnEnable() {
    Show(ChooseLevel());
}

void LodGroup::OnDisable() {
    // Without the group every level draws, as it would with no group at all.
    for (const LodLevel& l : levels)
        for (const Ref<Renderer>& r : l.renderers)
            if (Renderer* renderer = r.Get())
                renderer->SetEnabled(true);
    // ChooseLevel never returns -2, so this cannot pass for a chosen level.
    current_ = -2;
}

void LodGroup::LateUpdate() {
    const int level = ChooseLevel();
    if (level != current_)
        Show(level);
}

}  // namespace sd
