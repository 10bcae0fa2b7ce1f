#pragma once
/// The key, mouse and pad controllers: each turns named bindings ("W", "Mouse X",
/// "Gamepad A", "Gamepad LeftX") into a button, an axis or a direction. Main thread only.

#include <string>

#include "toolkit/input/InputComponentController.h"

namespace sd::toolkit {

class MechanicalButtonController : public InputComponentController {
public:
    std::string Name;
    /// How far an analogue binding must go to count as pressed.
    float Threshold = 0.5f;
    bool Invert = false;

    void Process() override;
};

class MechanicalAxisController : public InputComponentController {
public:
    std::string NegativeName;
    std::string PositiveName;
    bool Invert = false;
    float Sensitivity = 1.0f;

    void Process() override;
};

class MechanicalDirection2DController : public InputComponentController {
public:
    std::string HorizontalNegativeName;
    std::string HorizontalPositiveName;
    bool HorizontalInvert = false;
    float HorizontalSensitivity = 1.0f;
    std::string VerticalNegativeName;
    std::string VerticalPositiveName;
    bool VerticalInvert = false;
    float VerticalSensitivity = 1.0f;

    void Process() override;
};

}  // namespace sd::toolkit
