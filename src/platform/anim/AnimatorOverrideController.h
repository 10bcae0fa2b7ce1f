#pragma once
/// AnimatorOverrideController: a base controller's graph with clips swapped by name, so a
/// variant of a figure brings its own animations to the same states:
///
///     {"type": "AnimatorOverrideController", "controller": "anim/figure.controller.json",
///      "overrides": {"Jump": "anim/heavy_jump.anim.json"}}
///
/// Immutable once loaded; main thread only.

#include <memory>
#include <string_view>
#include <unordered_map>

#include "platform/anim/AnimatorController.h"

namespace sd {

class AnimatorOverrideController final : public RuntimeAnimatorController {
public:
    /// The base controller whose graph is played.
    std::shared_ptr<AnimatorController> controller;
    /// Replacement clips keyed by the name of the clip they replace.
    std::unordered_map<std::string, std::shared_ptr<AnimationClip>> overrides;

    const AnimatorController* Graph() const override { return controller.get(); }
    const AnimationClip* Resolve(const AnimationClip* original) const override;

    /// Builds an override from its JSON document; null after one error line naming `path`.
    static std::shared_ptr<AnimatorOverrideController> FromJson(const Json& doc,
                                                                std::string_view path);
};

}  // namespace sd
