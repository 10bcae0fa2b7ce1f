/*
 * Draws the touch controls and the button from the state their controllers hold. For the joystick
 * and the wheel, Start records the graphics' own colours and parent rectangles; Update then clears
 * the colours while the controller is idle, and otherwise restores them and places the graphic
 * where the touch landed. The button has no such hiding and just passes its hub's pressed state to
 * an Animator.
 */
#include "toolkit/controls/ControlAnimators.h"

#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "toolkit/controls/TouchscreenControllers.h"
#include "toolkit/input/InputHubController.h"
#include "toolkit/input/SetupError.h"

namespace sd::toolkit {
namespace {

constexpr Vec4 kClear{0.0f};

RectTransform* ParentRect(Graphic* g) {
    Transform* parent = g ? g->transform()->parent() : nullptr;
    return parent ? parent->gameObject()->GetComponent<RectTransform>() : nullptr;
}

}  // namespace

void PlaceAtScreenPoint(RectTransform& element, RectTransform& parent, Vec2 screenPoint) {
    parent.GetWorldCorners();  // lays the parent out now, so its transform is current
    // Screen pixels go in as world coordinates, so this relies on a canvas whose world units are
    // pixels.
    const Vec3 local = parent.transform()->InverseTransformPoint(Vec3(screenPoint, 0.0f));
    const UiRect r = parent.rect();
    // The anchors' reference point inside the parent, weighted by the element's pivot.
    const Vec2 anchor = element.anchorMin + (element.anchorMax - element.anchorMin) * element.pivot;
    // For a parent with minimum (-100, -50) and size (200, 100), anchors at (0, 0) give the
    // reference (-100, -50), so a local point (30, 20) becomes anchoredPosition (130, 70); anchors
    // at the centre would leave it at (30, 20).
    const Vec2 reference = r.min() + anchor * r.size();
    element.anchoredPosition = Vec2(local.x, local.y) - reference;
}

void TouchscreenJoystickAnimator::Start() {
    // Must be read before the first Update, which can overwrite the colour with the clear one; a
    // later read could make the graphic stay invisible.
    if (Graphic* b = Base.Get())
        baseColor = b->color;
    if (Graphic* k = Button.Get())
        buttonColor = k->color;
    joystickRect = Ref<RectTransform>(ParentRect(Base.Get()));
    canvas = Ref<Canvas>(gameObject()->GetComponentInParent<Canvas>(true));
}

void TouchscreenJoystickAnimator::Update() {
    Graphic* base = Base.Get();
    Graphic* knob = Button.Get();
    TouchscreenJoystickController* c = Controller.Get();
    if (!base || !knob || !c) {
        SetupError(*this, "TouchscreenJoystickAnimator", "Base, Button or Controller missing");
        return;
    }
    if (!c->IsActive()) {
        base->color = kClear;
        knob->color = kClear;
        return;
    }
    base->color = baseColor;
    knob->color = buttonColor;
    RectTransform* ring = base->rectTransform();
    if (RectTransform* area = joystickRect.Get(); area && ring)
        PlaceAtScreenPoint(*ring, *area, c->StartPosition);
    // Scaled by the ring's width: a Direction of (0.5, 0) on a ring 200 wide puts the knob 100 to
    // the right.
    if (RectTransform* k = knob->rectTransform(); k && ring)
        k->anchoredPosition = c->VirtualInput->Direction * ring->rect().width;
}

void TouchscreenSteerAnimator::Start() {
    if (Graphic* s = Steer.Get())
        steerColor = s->color;
    canvas = Ref<Canvas>(gameObject()->GetComponentInParent<Canvas>(true));
    steerRect = Ref<RectTransform>(ParentRect(Steer.Get()));
}

void TouchscreenSteerAnimator::Update() {
    Graphic* wheel = Steer.Get();
    TouchscreenSteerController* c = Controller.Get();
    if (!wheel || !c) {
        SetupError(*this, "TouchscreenSteerAnimator", "Steer or Controller missing");
        return;
    }
    if (!c->IsActive()) {
        wheel->color = kClear;
        return;
    }
    wheel->color = steerColor;
    RectTransform* rt = wheel->rectTransform();
    if (RectTransform* area = steerRect.Get(); area && rt)
        PlaceAtScreenPoint(*rt, *area, c->StartPosition);
    Vec3 euler = wheel->transform()->localEulerAngles();
    // An Axis of 0.5 at the default SteerAngle turns the wheel 22.5 degrees; x and y keep their
    // angles.
    euler.z = c->VirtualInput->Axis * SteerAngle;
    wheel->transform()->SetLocalEulerAngles(euler);
}

void InputButtonAnimator::Start() {
    animator = Ref<Animator>(GetComponent<Animator>());
}

void InputButtonAnimator::Update() {
    Animator* a = animator.Get();
    InputHubController* h = hub.Get();
    if (!a || !h) {
        SetupError(*this, "InputButtonAnimator", !a ? "no Animator beside it" : "no hub");
        return;
    }
    a->SetBool("IsPressed", h->Input->isPressed());
}

}  // namespace sd::toolkit
