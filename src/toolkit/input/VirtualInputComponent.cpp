#include "toolkit/input/VirtualInputComponent.h"

namespace sd::toolkit {

void VirtualInputComponent::SetIsPressed(bool pressed) {
    const bool was = lastIsPressed;
    // Stored before the events run, so a listener that reads the button sees the new state
    // and one that writes it again does not fire twice.
    lastIsPressed = pressed;
    if (pressed && !was)
        OnPress.Invoke();
    else if (!pressed && was)
        OnRelease.Invoke();
}

}  // namespace sd::toolkit
