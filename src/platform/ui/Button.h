#pragma once
/// Button: a press target that tints its graphic (normal, pressed, disabled) and fires
/// `onClick` on a tap while interactable. A button inside a scroll view lets the view take
/// a drag; the press then ends without a click. Main thread only.

#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerEvents.h"

namespace sd {

class Button : public Behaviour,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler {
public:
    /// Whether taps count; a button that is not interactable shows `disabledColor`.
    bool interactable = true;
    /// The graphic tinted by the state; null uses the first Graphic on the button's object.
    Ref<Graphic> targetGraphic;
    Vec4 normalColor{1.0f};
    Vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    /// Fired on each tap.
    Event<> onClick;

    /// Sets `interactable` and the tint at once.
    void SetInteractable(bool on);
    bool IsInteractable() const { return interactable && isActiveAndEnabled(); }
    /// Fires `onClick` as a tap would (when interactable).
    void Press();

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerClick(PointerEventData& data) override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    void RefreshTint();
    Graphic* Target() const;
    bool pressed_ = false;
};

}  // namespace sd
