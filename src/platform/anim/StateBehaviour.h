#pragma once
/// StateBehaviour: game code placed on a state of an animation controller asset, told when
/// its animator enters and leaves that state. Each animator gets its own copy, made from the
/// asset's entry ({"type": "AnimStateBehavior", "fields": {...}}) through the type registry,
/// so a behaviour may keep per-character values. Main thread only.
///
///     class AnimStateBehavior : public StateBehaviour {
///         void OnStateExit(Animator& animator, const AnimatorStateInfo&) override { ... }
///     };

#include <string>

#include "platform/core/Object.h"

namespace sd {

class Animator;

/// What a behaviour is told about the state it sits on.
struct AnimatorStateInfo {
    /// The state's name in its controller.
    std::string name;
    /// Progress through the state: 1 per pass through its motion.
    float normalizedTime = 0.0f;
    /// Seconds of one pass through the state's motion.
    float length = 0.0f;
};

class StateBehaviour : public Object {
public:
    /// The animator started moving into the state (at the start of the cross-fade).
    virtual void OnStateEnter(Animator& /*animator*/, const AnimatorStateInfo& /*state*/) {}
    /// The animator has fully left the state (at the end of the cross-fade out of it, or when
    /// the controller is replaced while the state plays).
    virtual void OnStateExit(Animator& /*animator*/, const AnimatorStateInfo& /*state*/) {}
};

}  // namespace sd
