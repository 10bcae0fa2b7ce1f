#pragma once
/// InputHubController: polls up to four device controllers once per physics step, picks the
/// device the player is using (touch first, then pad, mouse, keys) and exposes that device's
/// virtual input. Main thread only.

#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "toolkit/input/InputComponentController.h"

namespace sd::toolkit {

class InputHubController : public Behaviour {
public:
    /// The device in use.
    enum class Mode { None = 0, Keyboard = 1, Mouse = 2, Gamepad = 3, Touchscreen = 4 };

    Mode InputMode = Mode::None;
    /// Fired after InputMode changes.
    Event<> OnInputModeChanged;
    /// The virtual input of the device in use.
    VirtualInputRef Input;
    Ref<InputComponentController> Keyboard;
    Ref<InputComponentController> Mouse;
    Ref<InputComponentController> Gamepad;
    Ref<InputComponentController> Touchscreen;

    Mode inputMode() const { return InputMode; }
    /// Polls the devices and chooses the mode; called once per physics step by the
    /// post-processor beside it.
    void Process();
    /// The controller for a mode, or null (absent, destroyed, or None).
    InputComponentController* ControllerFor(Mode mode) const;
};

}  // namespace sd::toolkit
