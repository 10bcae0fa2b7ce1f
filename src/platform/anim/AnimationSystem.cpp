/*
 * Drives springs and animators from two points of the frame, each time walking a fresh copy of the
 * enabled list.
 */
#include "platform/anim/AnimationSystem.h"

#include <vector>

#include "platform/anim/Animator.h"
#include "platform/anim/SpringBone.h"
#include "platform/core/Ref.h"
#include "platform/core/Time.h"

namespace sd {
namespace {

template <typename T>
void Snapshot(const std::vector<T*>& list, std::vector<Ref<T>>& out) {
    out.assign(list.begin(), list.end());
}

}  // namespace

void AnimationSystem::OnAnimate() {
    Snapshot(SpringBone::Enabled(), springs_);
    // The springs are restored before the animators run: Evaluate blends partly weighted bones
    // from their current local pose, which must not contain last frame's bend.
    for (const Ref<SpringBone>& s : springs_)
        if (s)
            s->RestorePose();
    Snapshot(Animator::Enabled(), animators_);
    for (const Ref<Animator>& a : animators_)
        if (a && a->isActiveAndEnabled())
            a->Evaluate(Time::deltaTime);
}

void AnimationSystem::OnAfterLateUpdate() {
    Snapshot(SpringBone::Enabled(), springs_);
    for (const Ref<SpringBone>& s : springs_)
        if (s && s->isActiveAndEnabled())
            s->Simulate(Time::deltaTime);
}

}  // namespace sd
