#pragma once
/// AnimationSystem: the frame-loop service of animation. Add one to the world at start-up:
///
///     AnimationSystem animation;
///     world.AddSystem(&animation);
///
/// Before LateUpdate it puts back what the spring bones bent last frame and evaluates every
/// enabled Animator with the frame's game time; after LateUpdate it runs every enabled
/// SpringBone, so the springs bend the pose that the frame finally shows (LateUpdate may
/// still move a figure). Main thread only.

#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/World.h"

namespace sd {

class Animator;
class SpringBone;

class AnimationSystem final : public WorldSystem {
public:
    void OnAnimate() override;
    void OnAfterLateUpdate() override;

private:
    // The lists as Refs, taken before each walk: a state behaviour may disable or destroy
    // components while the list is walked. Kept from frame to frame, so no frame allocates.
    std::vector<Ref<Animator>> animators_;
    std::vector<Ref<SpringBone>> springs_;
};

}  // namespace sd
