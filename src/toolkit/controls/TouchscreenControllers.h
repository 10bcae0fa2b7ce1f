#pragma once
/// The touchscreen device controllers: a button held by a pointer, a joystick and a steering
/// wheel measured from where the finger landed, and a trackpad that reads finger motion. A
/// stick's area is its rectangle's anchors taken as fractions of the screen (minimum edge
/// inside, maximum edge outside); the first touch of the platform's list inside it counts.
/// Main thread only.

#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/input/Input.h"
#include "platform/math/Math.h"
#include "platform/ui/PointerEvents.h"
#include "toolkit/input/InputComponentController.h"

namespace sd {
class Graphic;
class RectTransform;
}  // namespace sd

namespace sd::toolkit {

/// The first current touch inside `area`'s anchor rectangle, or null.
const Touch* FirstTouchIn(const RectTransform& area);

/// A stick or wheel following one finger: it keeps measuring from the landing point of the
/// finger it followed at the last step, and a finger it had not followed starts from where
/// that finger began (even if it landed between two steps).
class FingerFollower {
public:
    /// The start point for `touch` (null: no finger; the follow ends).
    Vec2 StartFor(const Touch* touch, Vec2 current);

private:
    int finger_ = -1;
};

class TouchscreenButtonController : public InputComponentController,
                                    public IPointerDownHandler,
                                    public IPointerUpHandler {
public:
    /// The screen element that takes the pointer (found at creation).
    Ref<Graphic> button;

    void Awake() override;
    void OnDisable() override;
    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    /// Lets go after a frame and at least one physics step, so the hub sees every tap.
    Routine ReleaseButton();

private:
    RoutineHandle release_;
    std::int64_t upStep_ = 0;
};

class TouchscreenJoystickController : public InputComponentController {
public:
    bool HorizontalInvert = false;
    /// Direction per pixel from the landing point (0.01: 100 px is full deflection).
    float HorizontalSensitivity = 0.01f;
    bool VerticalInvert = false;
    float VerticalSensitivity = 0.01f;
    /// Own screen rectangle (found at creation).
    Ref<RectTransform> rectTransform;
    /// Where the current finger landed, pixels.
    Vec2 StartPosition{0.0f};

    void Awake() override;
    void Process() override;

private:
    FingerFollower follower_;
};

class TouchscreenSteerController : public InputComponentController {
public:
    bool Invert = false;
    /// Axis per pixel from the landing point.
    float Sensitivity = 0.01f;
    Ref<RectTransform> rectTransform;
    Vec2 StartPosition{0.0f};

    void Awake() override;
    void Process() override;

private:
    FingerFollower follower_;
};

class TouchscreenTrackpadController : public InputComponentController {
public:
    bool HorizontalInvert = false;
    /// Direction per pixel moved since the last frame.
    float HorizontalSensitivity = 1.0f;
    bool VerticalInvert = false;
    float VerticalSensitivity = 1.0f;
    Ref<RectTransform> rectTransform;

    void Awake() override;
    void Process() override;
};

}  // namespace sd::toolkit
