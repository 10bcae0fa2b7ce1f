#pragma once
/// Joystick: the on-screen stick the player steers with. Pointer events on its rectangle
/// become an input in -1..1 on two axes, with a dead zone, an optional axis restriction and
/// optional snapping to whole directions; the knob (`handle`) follows the finger within the
/// base (`background`). The last joystick made is `Instance`; the player reads `Direction3D`
/// and attacks on `OnUseEnd` (the finger lifted). Disabling it clears the input.
///
/// Variants: FixedJoystick (the base stays put), FloatingJoystick (the base shows under the
/// finger), DynamicJoystick (and is dragged along past `moveThreshold`), VariableJoystick
/// (any of the three, switched with SetMode). Main thread only.

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/math/Math.h"
#include "platform/ui/PointerEvents.h"

namespace sd {
class Canvas;
class RectTransform;
}  // namespace sd

namespace sd::combat {

enum class AxisOptions : std::int32_t { Both = 0, Horizontal = 1, Vertical = 2 };
enum class JoystickType : std::int32_t { Fixed = 0, Floating = 1, Dynamic = 2 };

class Joystick : public Behaviour,
                 public IPointerDownHandler,
                 public IDragHandler,
                 public IPointerUpHandler {
public:
    Joystick();

    /// A touch on the joystick began.
    Event<> OnUseStart;
    /// That touch ended; the input still holds its last value.
    Event<> OnUseEnd;
    /// The joystick made last; reads empty once it is gone.
    static inline Ref<Joystick> Instance;

    /// Knob travel as a share of the base's radius.
    float handleRange = 1.0f;
    /// Input magnitudes at or below this read as none.
    float deadZone = 0.0f;
    AxisOptions axisOptions = AxisOptions::Both;
    bool snapX = false;
    bool snapY = false;
    Ref<RectTransform> background;
    Ref<RectTransform> handle;
    Ref<RectTransform> baseRect;
    Ref<Canvas> canvas;
    /// The camera of a camera canvas while dragging, else empty.
    Ref<Component> cam;
    Vec2 input{0.0f};

    float HandleRange() const { return handleRange; }
    void SetHandleRange(float v);
    float DeadZone() const { return deadZone; }
    void SetDeadZone(float v);
    float Horizontal() const;
    float Vertical() const;
    Vec2 Direction() const { return {Horizontal(), Vertical()}; }
    /// (horizontal, 0, vertical): what the player reads.
    Vec3 Direction3D() const { return {Horizontal(), 0.0f, Vertical()}; }

    void Start() override;
    void OnDisable() override;
    void OnPointerDown(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;

    /// A screen point as a place for the base inside the joystick's rectangle.
    Vec2 ScreenPointToAnchoredPosition(Vec2 screenPosition);
    /// No input and the knob back in the middle.
    void ClearInput();

protected:
    /// Decides the input from the raw one (the dynamic variants move the base first).
    virtual void HandleInput(float magnitude, Vec2 normalised, Vec2 radius);
    float SnapFloat(float value, AxisOptions axis) const;
    /// Shows or hides the base.
    void ShowBase(bool show);
    /// The kinds whose base follows the finger: it appears under the press and goes when the
    /// finger lifts (no events without a canvas).
    void PressWithBase(PointerEventData& data);
    void ReleaseWithBase(PointerEventData& data);

private:
    bool badSizeLogged_ = false;
};

class FixedJoystick : public Joystick {};

class FloatingJoystick : public Joystick {
public:
    void Start() override;
    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
};

class DynamicJoystick : public Joystick {
public:
    /// Past this input magnitude the base trails the finger.
    float moveThreshold = 1.0f;
    float MoveThreshold() const { return moveThreshold; }
    void SetMoveThreshold(float v);

    void Start() override;
    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;

protected:
    void HandleInput(float magnitude, Vec2 normalised, Vec2 radius) override;
};

class VariableJoystick : public Joystick {
public:
    float moveThreshold = 1.0f;
    JoystickType joystickType = JoystickType::Fixed;
    /// The base's place as authored, taken before the first frame.
    Vec2 fixedPosition{0.0f};
    float MoveThreshold() const { return moveThreshold; }
    void SetMoveThreshold(float v);
    void SetMode(JoystickType type);

    void Start() override;
    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;

protected:
    void HandleInput(float magnitude, Vec2 normalised, Vec2 radius) override;
};

}  // namespace sd::combat
