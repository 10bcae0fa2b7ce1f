/*
 * Builds a name-keyed table of replacement clips over a base controller, then answers clip lookups
 * from it. FromJson fills the table once while loading; Resolve only reads it, so the base graph
 * is left as loaded.
 */
#include "platform/anim/AnimatorOverrideController.h"

#include <nlohmann/json.hpp>

#include "platform/anim/AnimationClip.h"
#include "platform/core/Assert.h"
#include "platform/core/Assets.h"
#include "platform/core/Log.h"

namespace sd {

const AnimationClip* AnimatorOverrideController::Resolve(const AnimationClip* original) const {
    // A null result only comes from a null argument: a missing entry or an empty replacement falls
    // back to the original.
    if (!original)
        return nullptr;
    auto it = overrides.find(original->name);
    return it == overrides.end() || !it->second ? original : it->second.get();
}

std::shared_ptr<AnimatorOverrideController> AnimatorOverrideController::FromJson(
    const Json& doc, std::string_view path) {
    SD_ASSERT_MAIN_THREAD();
    if (!doc.is_object() || !doc.contains("controller") || !doc["controller"].is_string()) {
        log::Error("Animator override controller '{}': needs a \"controller\" path", path);
        return nullptr;
    }
    auto o = std::make_shared<AnimatorOverrideController>();
    o->controller = Assets::Load<AnimatorController>(doc["controller"].get<std::string>());
    if (!o->controller) {
        log::Error("Animator override controller '{}': its base controller did not load", path);
        return nullptr;
    }
    // A value that isn't an object is logged but not fatal: the asset still loads and plays the
    // base clips.
    const Json overrides = doc.value("overrides", Json::object());
    if (!overrides.is_object())
        log::Error("Animator override controller '{}': \"overrides\" must be an object", path);
    const Json empty = Json::object();
    const Json& swaps = overrides.is_object() ? overrides : empty;
    for (auto& [name, clipPath] : swaps.items()) {
        if (!clipPath.is_string()) {
            log::Error(
                "Animator override controller '{}': the override of '{}' must be a clip path", path,
                name);
            continue;
        }
        // A clip that fails to load adds no entry, so Resolve keeps the original under that name.
        if (auto clip = Assets::Load<AnimationClip>(clipPath.get<std::string>()))
            o->overrides[name] = clip;
    }
    return o;
}

}  // namespace sd
