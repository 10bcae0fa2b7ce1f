/*
 * Binds each control class of the toolkit to a base class, a text name and a chosen set of its
 * members in the shared TypeRegistry. The input controllers come first and derive from
 * InputComponentController; the animators and layout pieces follow and derive from Behaviour. The
 * registered members are settings and references, while working state such as a finger's start
 * point or a pending release is left out because the controls fill it in themselves as they run.
 */
#include "toolkit/controls/ControlsToolkitTypes.h"

#include "platform/anim/Animator.h"
#include "platform/core/TypeBuilder.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "toolkit/controls/ControlAnimators.h"
#include "toolkit/controls/LayoutUI.h"
#include "toolkit/controls/MechanicalControllers.h"
#include "toolkit/controls/TouchscreenControllers.h"
#include "toolkit/input/InputHubController.h"
#include "toolkit/input/InputPostprocessController.h"
#include "toolkit/input/VirtualInputCodec.h"

namespace sd::toolkit {

// Each text name is separate from the C++ identifier beside it, so renaming a class or member in
// code does not rename what scenes refer to. Changing a string here does, and scenes using the old
// one would no longer match.
void RegisterControlsToolkitTypes() {
    auto& r = TypeRegistry::Get();
    // No fields: the Graphic is looked up in Awake, and the release handle and step count belong
    // to a single tap.
    r.Add<TouchscreenButtonController, InputComponentController>("TouchscreenButtonController");
    // rectTransform and StartPosition stay unregistered, since Awake sets the first and Process
    // rewrites the second as fingers come and go.
    r.Add<TouchscreenJoystickController, InputComponentController>("TouchscreenJoystickController")
        .Field("HorizontalInvert", &TouchscreenJoystickController::HorizontalInvert)
        .Field("HorizontalSensitivity", &TouchscreenJoystickController::HorizontalSensitivity)
        .Field("VerticalInvert", &TouchscreenJoystickController::VerticalInvert)
        .Field("VerticalSensitivity", &TouchscreenJoystickController::VerticalSensitivity);
    r.Add<TouchscreenSteerController, InputComponentController>("TouchscreenSteerController")
        .Field("Invert", &TouchscreenSteerController::Invert)
        .Field("Sensitivity", &TouchscreenSteerController::Sensitivity);
    // These sensitivities multiply motion per frame, not distance from a landing point, so values
    // tuned for the joystick do not carry over: the defaults are 1 here and 0.01 there.
    r.Add<TouchscreenTrackpadController, InputComponentController>("TouchscreenTrackpadController")
        .Field("HorizontalInvert", &TouchscreenTrackpadController::HorizontalInvert)
        .Field("HorizontalSensitivity", &TouchscreenTrackpadController::HorizontalSensitivity)
        .Field("VerticalInvert", &TouchscreenTrackpadController::VerticalInvert)
        .Field("VerticalSensitivity", &TouchscreenTrackpadController::VerticalSensitivity);
    r.Add<MechanicalButtonController, InputComponentController>("MechanicalButtonController")
        .Field("Name", &MechanicalButtonController::Name)
        .Field("Threshold", &MechanicalButtonController::Threshold)
        .Field("Invert", &MechanicalButtonController::Invert);
    // Both names must be filled for the axis to read anything; GetAxis returns 0 when either one
    // is empty.
    r.Add<MechanicalAxisController, InputComponentController>("MechanicalAxisController")
        .Field("NegativeName", &MechanicalAxisController::NegativeName)
        .Field("PositiveName", &MechanicalAxisController::PositiveName)
        .Field("Invert", &MechanicalAxisController::Invert)
        .Field("Sensitivity", &MechanicalAxisController::Sensitivity);
    // The horizontal and vertical halves are read separately, so an empty name silences just its
    // own half.
    r.Add<MechanicalDirection2DController, InputComponentController>(
         "MechanicalDirection2DController")
        .Field("HorizontalNegativeName", &MechanicalDirection2DController::HorizontalNegativeName)
        .Field("HorizontalPositiveName", &MechanicalDirection2DController::HorizontalPositiveName)
        .Field("HorizontalInvert", &MechanicalDirection2DController::HorizontalInvert)
        .Field("HorizontalSensitivity", &MechanicalDirection2DController::HorizontalSensitivity)
        .Field("VerticalNegativeName", &MechanicalDirection2DController::VerticalNegativeName)
        .Field("VerticalPositiveName", &MechanicalDirection2DController::VerticalPositiveName)
        .Field("VerticalInvert", &MechanicalDirection2DController::VerticalInvert)
        .Field("VerticalSensitivity", &MechanicalDirection2DController::VerticalSensitivity);

    r.Add<TouchscreenJoystickAnimator, Behaviour>("TouchscreenJoystickAnimator")
        .Field("Base", &TouchscreenJoystickAnimator::Base)
        .Field("Button", &TouchscreenJoystickAnimator::Button)
        .Field("Controller", &TouchscreenJoystickAnimator::Controller);
    r.Add<TouchscreenSteerAnimator, Behaviour>("TouchscreenSteerAnimator")
        .Field("Steer", &TouchscreenSteerAnimator::Steer)
        .Field("SteerAngle", &TouchscreenSteerAnimator::SteerAngle)
        .Field("Controller", &TouchscreenSteerAnimator::Controller);
    r.Add<InputButtonAnimator, Behaviour>("InputButtonAnimator")
        .Field("hub", &InputButtonAnimator::hub);
    // The listening_ list is left out because Start builds it from the hubs it finds.
    r.Add<LayoutSwitchUI, Behaviour>("LayoutSwitchUI")
        .Field("OnKeyboardMouseInput", &LayoutSwitchUI::OnKeyboardMouseInput)
        .Field("OnGamepadInput", &LayoutSwitchUI::OnGamepadInput)
        .Field("OnTouchscreenInput", &LayoutSwitchUI::OnTouchscreenInput);
    // Leaving this list empty is a valid setup: Awake then collects the post-processors itself.
    r.Add<MechanicalPromptsUI, Behaviour>("MechanicalPromptsUI")
        .Field("postprocessors", &MechanicalPromptsUI::postprocessors);
    // Only the rectangle to copy from is a setting; the one written to is looked up on the same
    // object.
    r.Add<ConstraintRectUI, Behaviour>("ConstraintRectUI")
        .Field("Source", &ConstraintRectUI::Source);
}

}  // namespace sd::toolkit
