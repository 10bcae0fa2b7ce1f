#pragma once
/// What the player sees of the on-screen controls: the joystick's ring at the landing point
/// and its knob along the drag, the steering wheel turned by the axis, and a button's pressed
/// look. Each hides its graphics while its controller is idle. Every frame; main thread only.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Math.h"

namespace sd {
class Animator;
class Canvas;
class Graphic;
class RectTransform;
}  // namespace sd

namespace sd::toolkit {

class InputHubController;
class TouchscreenJoystickController;
class TouchscreenSteerController;

/// Places `element` so that its pivot sits at `screenPoint` (pixels) inside `parent`.
void PlaceAtScreenPoint(RectTransform& element, RectTransform& parent, Vec2 screenPoint);

class TouchscreenJoystickAnimator : public Behaviour {
public:
    /// The ring and the knob.
    Ref<Graphic> Base;
    Ref<Graphic> Button;
    Ref<TouchscreenJoystickController> Controller;
    /// Remembered before the first frame.
    Vec4 baseColor{1.0f};
    Vec4 buttonColor{1.0f};
    Ref<RectTransform> joystickRect;
    Ref<Canvas> canvas;

    void Start() override;
    void Update() override;
};

class TouchscreenSteerAnimator : public Behaviour {
public:
    Ref<Graphic> Steer;
    /// Wheel turn at full axis, degrees.
    float SteerAngle = 45.0f;
    Ref<TouchscreenSteerController> Controller;
    Vec4 steerColor{1.0f};
    Ref<Canvas> canvas;
    Ref<RectTransform> steerRect;

    void Start() override;
    void Update() override;
};

class InputButtonAnimator : public Behaviour {
public:
    /// Whose input shows as pressed.
    Ref<InputHubController> hub;
    /// Found before the first frame on the same object; gets "IsPressed".
    Ref<Animator> animator;

    void Start() override;
    void Update() override;
};

}  // namespace sd::toolkit
