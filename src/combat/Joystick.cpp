/*
 * Turns pointer events into a stick direction. OnDrag measures the finger from the base's centre
 * in units of the base's radius, the virtual HandleInput applies the dead zone and the limit of
 * length 1, and Horizontal and Vertical snap the stored `input` only when it is read. A press runs
 * through OnDrag as well, so the first touch already counts. The variants differ in where the base
 * stands at that press and in whether HandleInput drags it along. Start has to find the canvas
 * first: without one, presses, drags and releases do nothing.
 */
#include "combat/Joystick.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace sd::combat {
namespace {

Vec2 Times(Vec2 a, Vec2 b) {
    return {a.x * b.x, a.y * b.y};
}

// A trailing base moves by how far the finger got past the threshold.
void Trail(RectTransform* base, float magnitude, float threshold, Vec2 normalised, Vec2 radius) {
    // With a threshold of 1 and a radius of 100, a finger at magnitude 1.5 to the right moves the
    // base 50 units right, which leaves the finger on the threshold.
    if (base && magnitude > threshold)
        base->anchoredPosition += Times(normalised * (magnitude - threshold), radius);
}

}  // namespace

Joystick::Joystick() {
    Instance = Ref<Joystick>(this);
}

void Joystick::SetHandleRange(float v) {
    handleRange = std::abs(v);
}

void Joystick::SetDeadZone(float v) {
    deadZone = std::abs(v);
}

float Joystick::Horizontal() const {
    return snapX ? SnapFloat(input.x, AxisOptions::Horizontal) : input.x;
}

float Joystick::Vertical() const {
    return snapY ? SnapFloat(input.y, AxisOptions::Vertical) : input.y;
}

void Joystick::Start() {
    SetHandleRange(handleRange);
    SetDeadZone(deadZone);
    baseRect = GetComponent<RectTransform>();
    canvas = gameObject()->GetComponentInParent<Canvas>(true);
    if (!canvas)
        log::Error("The Joystick is not placed inside a canvas");
    // OnDrag reads the base's position as its centre, which holds only with the pivot in the
    // middle.
    if (RectTransform* b = background.Get())
        b->pivot = Vec2(0.5f);
    if (RectTransform* h = handle.Get()) {
        h->anchorMin = h->anchorMax = h->pivot = Vec2(0.5f);
        h->anchoredPosition = Vec2(0.0f);
    }
}

// The player polls the stick every frame, so input left from an interrupted press would keep it
// moving. OnUseEnd is not invoked, so disabling the stick starts no attack.
void Joystick::OnDisable() {
    ClearInput();
}

void Joystick::OnPointerDown(PointerEventData& data) {
    if (!canvas)
        return;
    OnUseStart.Invoke();
    OnDrag(data);
}

void Joystick::OnDrag(PointerEventData& data) {
    Canvas* c = canvas.Get();
    RectTransform* base = background.Get();
    if (!c || !base)
        return;
    cam.Reset();
    if (c->renderMode == CanvasRenderMode::ScreenSpaceCamera)
        cam = c->worldCamera;
    // A base just placed under the finger is laid out before its centre is read.
    base->Apply();
    const Vec2 centre = WorldToScreenPoint(cam.Get(), base->transform()->position());
    const Vec2 radius = base->rect().size() * 0.5f;
    // The radius is in canvas units, this in screen pixels: a base 200 wide under a scale factor
    // of 2 gives 200, so a finger 100 pixels right of the centre reads 0.5.
    const Vec2 scale = radius * c->scaleFactor();
    // A base of no size (or a canvas scaled to nothing) gives no direction at all.
    if (!(std::isfinite(scale.x) && std::isfinite(scale.y)) || scale.x == 0.0f || scale.y == 0.0f) {
        if (!badSizeLogged_)
            log::Error("Joystick {}: its base has no size on screen; the stick reads no input",
                       gameObject()->name);
        badSizeLogged_ = true;
        input = Vec2(0.0f);
        return;
    }
    input = (data.position - centre) / scale;
    // The barred axis is zeroed before the magnitude is taken, so movement along it cannot lift
    // the input over the dead zone.
    if (axisOptions == AxisOptions::Horizontal)
        input.y = 0.0f;
    else if (axisOptions == AxisOptions::Vertical)
        input.x = 0.0f;
    HandleInput(glm::length(input), math::Normalize(input), radius);
    // Placed from the limited input, so the knob stops at `handleRange` radii however far the
    // finger goes.
    if (RectTransform* h = handle.Get())
        h->anchoredPosition = Times(input, radius) * handleRange;
}

// Past the dead zone the input is not rescaled: with a dead zone of 0.2, magnitude 0.2 gives
// nothing, 0.3 stays 0.3, and 1.5 is cut to length 1.
void Joystick::HandleInput(float magnitude, Vec2 normalised, Vec2 /*radius*/) {
    if (magnitude > deadZone) {
        if (magnitude > 1.0f)
            input = normalised;
    } else {
        input = Vec2(0.0f);
    }
}

float Joystick::SnapFloat(float value, AxisOptions axis) const {
    if (value == 0.0f)
        return value;
    const float sign = value > 0.0f ? 1.0f : -1.0f;
    if (axisOptions != AxisOptions::Both)
        return sign;
    // The angle between the input and straight up, 0..180 degrees.
    const float lengths = glm::length(input);
    // The angle is the same to the left and to the right of straight up; `sign` supplies the side.
    // The clamp keeps rounding from pushing acos out of its domain.
    float angle = 0.0f;
    if (lengths >= 1e-15f)
        angle = std::acos(std::clamp(input.y / lengths, -1.0f, 1.0f)) * math::Rad2Deg;
    // Together the two tests give eight directions. Input (0.3, 0.9) lies about 18 degrees from
    // up, so horizontal reads 0 and vertical 1; (0.5, 0.5) lies at 45 and reads 1 on both.
    if (axis == AxisOptions::Horizontal)
        return angle < 22.5f || angle > 157.5f ? 0.0f : sign;
    if (axis == AxisOptions::Vertical)
        return angle > 67.5f && angle < 112.5f ? 0.0f : sign;
    return value;
}

void Joystick::OnPointerUp(PointerEventData&) {
    if (!canvas)
        return;
    OnUseEnd.Invoke();
    ClearInput();
}

void Joystick::ClearInput() {
    input = Vec2(0.0f);
    if (RectTransform* h = handle.Get())
        h->anchoredPosition = Vec2(0.0f);
}

Vec2 Joystick::ScreenPointToAnchoredPosition(Vec2 screenPosition) {
    RectTransform* own = baseRect.Get();
    RectTransform* base = background.Get();
    if (!own || !base)
        return Vec2(0.0f);
    Vec2 local(0.0f);
    if (!ScreenPointToLocalPointInRectangle(*own, screenPosition, cam.Get(), local))
        return Vec2(0.0f);
    const Vec2 size = own->rect().size();
    // `local` counts from the rectangle's pivot, the result from the base's anchor. In a 400 by
    // 400 rectangle with a central pivot and the anchor at the lower left corner, local (0, 0)
    // becomes (200, 200).
    return local - Times(base->anchorMax, size) + Times(own->pivot, size);
}

void Joystick::ShowBase(bool show) {
    if (RectTransform* b = background.Get())
        b->gameObject()->SetActive(show);
}

void Joystick::PressWithBase(PointerEventData& data) {
    if (!canvas)
        return;
    if (RectTransform* b = background.Get())
        b->anchoredPosition = ScreenPointToAnchoredPosition(data.position);
    ShowBase(true);
    // The qualified call matters: a virtual one would land in the variant's OnPointerDown, which
    // calls this method again without end.
    Joystick::OnPointerDown(data);
}

void Joystick::ReleaseWithBase(PointerEventData& data) {
    if (!canvas)
        return;
    ShowBase(false);
    Joystick::OnPointerUp(data);
}

// ----- FloatingJoystick -----

void FloatingJoystick::Start() {
    Joystick::Start();
    ShowBase(false);
}

void FloatingJoystick::OnPointerDown(PointerEventData& data) {
    PressWithBase(data);
}

void FloatingJoystick::OnPointerUp(PointerEventData& data) {
    ReleaseWithBase(data);
}

// ----- DynamicJoystick -----

void DynamicJoystick::SetMoveThreshold(float v) {
    moveThreshold = std::abs(v);
}

void DynamicJoystick::Start() {
    SetMoveThreshold(moveThreshold);
    Joystick::Start();
    ShowBase(false);
}

void DynamicJoystick::OnPointerDown(PointerEventData& data) {
    PressWithBase(data);
}

void DynamicJoystick::OnPointerUp(PointerEventData& data) {
    ReleaseWithBase(data);
}

// The magnitude was measured before the base moved, so this event's input still refers to the old
// centre; the next drag measures from the new one.
void DynamicJoystick::HandleInput(float magnitude, Vec2 normalised, Vec2 radius) {
    Trail(background.Get(), magnitude, moveThreshold, normalised, radius);
    Joystick::HandleInput(magnitude, normalised, radius);
}

// ----- VariableJoystick -----

void VariableJoystick::SetMoveThreshold(float v) {
    moveThreshold = std::abs(v);
}

void VariableJoystick::Start() {
    Joystick::Start();
    // Must be read before SetMode, which in Fixed mode writes `fixedPosition` back to the base.
    if (RectTransform* b = background.Get())
        fixedPosition = b->anchoredPosition;
    SetMode(joystickType);
}

void VariableJoystick::SetMode(JoystickType type) {
    joystickType = type;
    if (type == JoystickType::Fixed) {
        if (RectTransform* b = background.Get())
            b->anchoredPosition = fixedPosition;
        ShowBase(true);
    } else {
        ShowBase(false);
    }
}

void VariableJoystick::OnPointerDown(PointerEventData& data) {
    if (!canvas)
        return;
    if (joystickType != JoystickType::Fixed) {
        if (RectTransform* b = background.Get())
            b->anchoredPosition = ScreenPointToAnchoredPosition(data.position);
        ShowBase(true);
    }
    Joystick::OnPointerDown(data);
}

void VariableJoystick::OnPointerUp(PointerEventData& data) {
    if (!canvas)
        return;
    if (joystickType != JoystickType::Fixed)
        ShowBase(false);
    Joystick::OnPointerUp(data);
}

void VariableJoystick::HandleInput(float magnitude, Vec2 normalised, Vec2 radius) {
    if (joystickType == JoystickType::Dynamic)
        Trail(background.Get(), magnitude, moveThreshold, normalised, radius);
    Joystick::HandleInput(magnitude, normalised, radius);
}

}  // namespace sd::combat
