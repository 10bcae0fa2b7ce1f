#include "platform/anim/AnimationSystem.h"

#include <vector>

#include "platform/anim/Animator.h"
#include "platform/anim/SpringBone.h"
#include "platform/core/Ref.h"
#include "platform/core/Time.h"

namespace sd {
namespace {

/// A copy of a list as Refs: a state behaviour may disable or destroy components while the
/// list is walked.
template <typename T>
std::vector<Ref<T>> Snapshot(const std::vector<T*>& list) {
    return std::vector<Ref<T>>(list.begin(), list.end());
}

}  // namespace

void AnimationSystem::OnAnimate() {
    for (const Ref<SpringBone>& s : Snapshot(SpringBone::Enabled()))
        if (s)
            s->RestorePose();
    for (const Ref<Animator>& a : Snapshot(Animator::Enabled()))
        if (a && a->isActiveAndEnabled())
            a->Evaluate(Time::deltaTime);
}

void AnimationSystem::OnAfterLateUpdate() {
    for (const Ref<SpringBone>& s : Snapshot(SpringBone::Enabled()))
        if (s && s->isActiveAndEnabled())
            s->Simulate(Time::deltaTime);
}

}  // namespace sd
