#pragma once
/// InputComponentController: the base of every device controller (keys, mouse, pad, touch).
/// Its hub calls Process once per physics step, which writes VirtualInput. The name-based
/// readers below turn a binding text ("W", "Mouse X", "Gamepad A", "Gamepad LeftX") into a
/// value; each text is parsed once and kept. Main thread only.

#include <cstdint>
#include <string_view>

#include "platform/core/Component.h"
#include "toolkit/input/VirtualInputComponent.h"

namespace sd::toolkit {

class InputComponentController : public Behaviour {
public:
    /// Device number from configuration; nothing reads it.
    std::int32_t DeviceIndex = 0;
    /// The controller's output, written by Process.
    VirtualInputRef VirtualInput;

    /// Writes VirtualInput from the device; the base does nothing.
    virtual void Process() {}

    /// Whether the controller's output says the player is using it right now.
    bool IsActive() const;

    /// A binding's value: 1/0 for a held key, mouse button or pad button; the platform axis
    /// ("Mouse X", "Mouse Y", "Mouse ScrollWheel", pad sticks and triggers past their dead
    /// zone), negated when `invert`; 0 for "", "None" and unknown names.
    static float GetAnalogButton(std::string_view name, bool invert);
    /// Whether a binding is past `threshold` (below -threshold when `invert`).
    static bool GetButton(std::string_view name, bool invert, float threshold);
    /// A two-sided axis from two bindings; mouse movement reads 0 while a finger is down.
    static float GetAxis(std::string_view negativeName, std::string_view positiveName, bool invert,
                         float sensitivity);
};

/// Pad stick dead zone (radial, then rescaled to 0..1) and trigger dead zone.
inline constexpr float kStickDeadZone = 0.24f;
inline constexpr float kTriggerDeadZone = 0.12f;

}  // namespace sd::toolkit
