#include "toolkit/input/InputHubController.h"

namespace sd::toolkit {

InputComponentController* InputHubController::ControllerFor(Mode mode) const {
    switch (mode) {
        case Mode::Keyboard:
            return Keyboard.Get();
        case Mode::Mouse:
            return Mouse.Get();
        case Mode::Gamepad:
            return Gamepad.Get();
        case Mode::Touchscreen:
            return Touchscreen.Get();
        case Mode::None:
            break;
    }
    return nullptr;
}

void InputHubController::Process() {
    // Every device reads its state first, so the choice below sees this step's values.
    constexpr Mode order[] = {Mode::Touchscreen, Mode::Gamepad, Mode::Mouse, Mode::Keyboard};
    for (Mode m : order)
        if (InputComponentController* c = ControllerFor(m))
            c->Process();
    Mode chosen = InputMode;
    for (Mode m : order) {
        InputComponentController* c = ControllerFor(m);
        if (c && c->IsActive()) {
            chosen = m;
            break;
        }
    }
    if (chosen != InputMode) {
        InputMode = chosen;
        OnInputModeChanged.Invoke();
    }
    // A listener may have removed a device; with none for the mode the input stays as it was.
    if (InputComponentController* c = ControllerFor(InputMode))
        Input = c->VirtualInput;
}

}  // namespace sd::toolkit
