/*
 * Turns pointer events into a pressed flag, a tint and `onClick`. State changes end in
 * RefreshTint, which derives the colour afresh, so no tint state can go stale.
 */
#include "platform/ui/Button.h"

#include "platform/core/Assert.h"
#include "platform/core/GameObject.h"

namespace sd {

Graphic* Button::Target() const {
    if (Graphic* g = targetGraphic.Get())
        return g;
    return GetComponent<Graphic>();
}

void Button::RefreshTint() {
    Graphic* g = Target();
    if (!g)
        return;
    // Disabled wins over pressed.
    g->tint = !IsInteractable() ? disabledColor : pressed_ ? pressedColor : normalColor;
}

void Button::SetInteractable(bool on) {
    SD_ASSERT_MAIN_THREAD();
    interactable = on;
    if (!on)
        pressed_ = false;
    RefreshTint();
}

void Button::Press() {
    SD_ASSERT_MAIN_THREAD();
    if (IsInteractable())
        onClick.Invoke();
}

void Button::OnPointerDown(PointerEventData&) {
    // A press begun while not interactable never shows as pressed, even if the button is enabled
    // under the finger.
    pressed_ = IsInteractable();
    RefreshTint();
}

void Button::OnPointerUp(PointerEventData&) {
    pressed_ = false;
    RefreshTint();
}

void Button::OnPointerClick(PointerEventData&) {
    Press();
}

void Button::OnEnable() {
    RefreshTint();
}

void Button::OnDisable() {
    // Otherwise a button switched off mid-press would come back looking pressed.
    pressed_ = false;
    RefreshTint();
}

// Game code often flips `interactable` directly; the tint follows within the frame.
void Button::LateUpdate() {
    RefreshTint();
}

}  // namespace sd
