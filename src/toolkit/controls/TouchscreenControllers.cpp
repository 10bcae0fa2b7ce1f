/*
 * Turns touches into virtual input values along two paths. The button is driven by pointer events
 * and releases itself later through a routine, while the joystick, steering wheel and trackpad
 * poll the touch list in Process and overwrite their value each time. The joystick and the wheel
 * pass their touch through a FingerFollower, which decides when the start point must change; it
 * has to be told about a missing touch as well, or it would take a returning finger for the one it
 * was already following.
 */
#include "toolkit/controls/TouchscreenControllers.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/render/Screen.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "toolkit/input/SetupError.h"

namespace sd::toolkit {
namespace {

// Shortens only vectors longer than 1, so smaller deflections keep their size and a zero vector is
// never divided.
Vec2 LimitLength(Vec2 v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    return length > 1.0f ? v / length : v;
}

}  // namespace

const Touch* FirstTouchIn(const RectTransform& area) {
    // At least 1, so a screen size of zero cannot cause a division by zero.
    const float w = static_cast<float>(std::max(Screen::width, 1));
    const float h = static_cast<float>(std::max(Screen::height, 1));
    for (const Touch& t : Input::touches()) {
        const Vec2 f{t.position.x / w, t.position.y / h};
        // With anchors from 0 to 0.5 on a screen 1000 pixels wide, x = 499 is inside and x = 500
        // is outside, so areas sharing an edge never both claim a touch. The touch's present
        // position is tested, not where it landed.
        if (f.x >= area.anchorMin.x && f.x < area.anchorMax.x && f.y >= area.anchorMin.y &&
            f.y < area.anchorMax.y)
            return &t;
    }
    return nullptr;
}

Vec2 FingerFollower::StartFor(const Touch* touch, Vec2 current) {
    if (!touch) {
        // Forgetting the finger makes the next touch count as new, even if it has the same id.
        finger_ = -1;
        return current;
    }
    // The phase is checked as well as the id because ids can be reused: a new touch may carry the
    // number of the finger just lifted.
    if (touch->fingerId != finger_ || touch->phase == TouchPhase::Began) {
        finger_ = touch->fingerId;
        // A finger that slides out of the area and back in is measured from its original landing
        // point again, not from where it re-entered.
        return touch->startPosition;
    }
    return current;
}

void TouchscreenButtonController::Awake() {
    button = Ref<Graphic>(GetComponent<Graphic>());
}

void TouchscreenButtonController::OnDisable() {
    StopRoutine(release_);
    release_ = {};
}

void TouchscreenButtonController::OnPointerDown(PointerEventData&) {
    // A second tap before the first one's release keeps the button down.
    StopRoutine(release_);
    release_ = {};
    VirtualInput->SetIsPressed(true);
}

void TouchscreenButtonController::OnPointerUp(PointerEventData&) {
    StopRoutine(release_);
    // ReleaseButton compares against this count: after a release at step 40 it waits until the
    // counter shows another value.
    upStep_ = Time::fixedStepCount;
    release_ = StartRoutine(ReleaseButton());
}

Routine TouchscreenButtonController::ReleaseButton() {
    co_await NextFrame{};
    // The hub reads the button in physics steps; a tap shorter than a step still counts.
    while (Time::fixedStepCount == upStep_) co_await NextPhysicsStep{};
    // The handle is dropped just before the routine ends, so a later press does not try to stop a
    // finished routine.
    release_ = {};
    VirtualInput->SetIsPressed(false);
}

void TouchscreenJoystickController::Awake() {
    rectTransform = Ref<RectTransform>(GetComponent<RectTransform>());
}

void TouchscreenJoystickController::Process() {
    RectTransform* area = rectTransform.Get();
    if (!area) {
        SetupError(*this, "TouchscreenJoystickController", "no RectTransform");
        return;
    }
    const Touch* touch = FirstTouchIn(*area);
    // Called before the check for a missing touch, so the follower also learns that the finger has
    // gone.
    StartPosition = follower_.StartFor(touch, StartPosition);
    if (!touch) {
        VirtualInput->Direction = Vec2(0.0f);
        return;
    }
    const Vec2 d{HorizontalSensitivity * (touch->position.x - StartPosition.x) *
                     (HorizontalInvert ? -1.0f : 1.0f),
                 VerticalSensitivity * (touch->position.y - StartPosition.y) *
                     (VerticalInvert ? -1.0f : 1.0f)};
    // At sensitivity 0.01, a finger 50 px right of its start gives (0.5, 0). One 100 px right and
    // 100 px up gives (1, 1), which is shortened to about (0.71, 0.71).
    VirtualInput->Direction = LimitLength(d);
}

void TouchscreenSteerController::Awake() {
    rectTransform = Ref<RectTransform>(GetComponent<RectTransform>());
}

void TouchscreenSteerController::Process() {
    RectTransform* area = rectTransform.Get();
    if (!area) {
        SetupError(*this, "TouchscreenSteerController", "no RectTransform");
        return;
    }
    const Touch* touch = FirstTouchIn(*area);
    if (!touch) {
        // Called only to end the follow; the returned point is not needed, as StartPosition is
        // cleared next.
        follower_.StartFor(nullptr, StartPosition);
        StartPosition = Vec2(0.0f);
        VirtualInput->Axis = 0.0f;
        return;
    }
    StartPosition = follower_.StartFor(touch, StartPosition);
    const float a = Sensitivity * (touch->position.x - StartPosition.x) * (Invert ? -1.0f : 1.0f);
    // At sensitivity 0.01, 150 px to the left gives -1.5, which is held at -1.
    VirtualInput->Axis = std::clamp(a, -1.0f, 1.0f);
}

void TouchscreenTrackpadController::Awake() {
    rectTransform = Ref<RectTransform>(GetComponent<RectTransform>());
}

void TouchscreenTrackpadController::Process() {
    RectTransform* area = rectTransform.Get();
    if (!area) {
        SetupError(*this, "TouchscreenTrackpadController", "no RectTransform");
        return;
    }
    const Touch* touch = FirstTouchIn(*area);
    // Only motion counts, so a finger at rest reads zero and no landing point is needed. The
    // result is not limited to length 1.
    const Vec2 moved = touch ? touch->deltaPosition : Vec2(0.0f);
    VirtualInput->Direction = {HorizontalSensitivity * (HorizontalInvert ? -1.0f : 1.0f) * moved.x,
                               VerticalSensitivity * (VerticalInvert ? -1.0f : 1.0f) * moved.y};
}

}  // namespace sd::toolkit
