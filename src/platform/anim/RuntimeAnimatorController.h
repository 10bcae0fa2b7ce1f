#pragma once
/// RuntimeAnimatorController: what an Animator plays, either a controller graph of its own
/// (AnimatorController) or a graph with some clips swapped (AnimatorOverrideController).
/// An Animator's `controller` field takes either; both load by path from JSON files whose
/// "type" says which. Main thread only.

#include <memory>

#include "platform/core/Object.h"

namespace sd {

class AnimatorController;
class AnimationClip;

class RuntimeAnimatorController : public Object {
public:
    /// The state graph played (borrowed; lives as long as this asset). Null when broken.
    virtual const AnimatorController* Graph() const = 0;
    /// The clip played where the graph names `original` (the original itself when not swapped).
    virtual const AnimationClip* Resolve(const AnimationClip* original) const { return original; }
};

}  // namespace sd
