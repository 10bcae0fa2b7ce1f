#pragma once
/// TutorHand: the tutorials' pointing hand, a picture on a screen canvas with its own
/// animator. It points at a fixed place, follows an object, or repeats a press-and-drag
/// gesture between two places; one request runs at a time and a new one replaces it. The
/// component sits beside the canvas, not on the hand: hiding the hand must not stop the
/// component that shows it again. Main thread only.

#include <cstdint>

#include "combat/LevelHooks.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/math/Math.h"

namespace sd {
class Animator;
class Canvas;
class GameObject;
class Transform;
}  // namespace sd

namespace sd::meta {

/// The hand's animation, written to its animator as "State".
enum class HandState : std::int32_t {
    Static = 0,
    Clicking = 1,
    ClickDown = 2,
    ClickUp = 3,
    Eight = 4
};

const char* HandStateName(HandState state);

class TutorHand : public combat::PointingHand {
public:
    TutorHand();
    static inline Ref<TutorHand> Instance;

    Ref<GameObject> hand;
    Ref<Canvas> canvas;
    /// Found on `hand` when the hand wakes; without one the hand still points and moves.
    Ref<Animator> anim;
    RoutineHandle routine;
    /// The repeating gesture under way, if any, and its two ends (canvas pixels): what the
    /// hand shows the player to drag.
    bool gesturing = false;
    Vec3 gestureFrom{0.0f};
    Vec3 gestureTo{0.0f};
    /// The object the hand follows, if any.
    Ref<Transform> following;

    /// A world point to the canvas: pixels, origin bottom-left, depth 0.
    Vec3 ConvertPos(const Vec3& pos) const;

    void Hide() override;
    void HandPoint(Vec3 pos, bool isWorld, HandState state, float zRot);
    void HandPoint(Ref<Transform> targetTransform, Vec3 offset, bool isWorld, HandState state,
                   float zRot);
    void MoveFromTo(Vec3 fromPos, bool isWorldFrom, Vec3 toPos, bool isWorldTo, float timeTo,
                    float delay, HandState state, float zRot);
    void MoveFromTo(Vec3 fromPos, bool isWorldFrom, Vec3 toPos, bool isWorldTo, float timeTo,
                    float delay, HandState stateOnStart, HandState stateOnEnd, float zRot);
    void MoveFromTo(Vec3 fromPos, bool isWorldFrom, Vec3 toPos, bool isWorldTo, float timeTo,
                    float timeBack, float delay, HandState state, float zRot);
    void MoveFromTo(Vec3 fromPos, bool isWorldFrom, Vec3 toPos, bool isWorldTo, float timeTo,
                    float timeBack, float delay, HandState stateOnStart, HandState stateOnEnd,
                    HandState stateOnBackStart, HandState stateOnBackEnd, float zRot);

    /// The state last written, for whoever follows the hand (the scripted player).
    HandState CurrentState() const { return state_; }
    bool Gesturing() const { return gesturing; }
    Vec3 GestureFrom() const { return gestureFrom; }
    Vec3 GestureTo() const { return gestureTo; }
    /// The object the hand follows, or empty.
    Transform* Following() const { return following.Get(); }

    void Awake() override;
    void FixedUpdate() override;

private:
    void Begin(float zRot);
    void SetState(HandState state);
    void Place(const Vec3& pos);
    Routine C_HandPointTransform(Ref<Transform> target, Vec3 offset, bool isWorld);
    Routine C_MoveFromTo(Vec3 fromPos, Vec3 toPos, float timeTo, float timeBack, float delay,
                         HandState stateOnStart, HandState stateOnEnd, HandState stateOnBackStart,
                         HandState stateOnBackEnd);

    HandState state_ = HandState::Static;
};

}  // namespace sd::meta
