/*
 * Each Process reads its bindings through the inherited GetButton or GetAxis and overwrites the
 * matching value of VirtualInput.
 */
#include "toolkit/controls/MechanicalControllers.h"

namespace sd::toolkit {

void MechanicalButtonController::Process() {
    VirtualInput->SetIsPressed(GetButton(Name, Invert, Threshold));
}

void MechanicalAxisController::Process() {
    VirtualInput->Axis = GetAxis(NegativeName, PositiveName, Invert, Sensitivity);
}

// The pair is not limited to length 1: full right and full up at sensitivity 1 give (1, 1).
void MechanicalDirection2DController::Process() {
    VirtualInput->Direction = {
        GetAxis(HorizontalNegativeName, HorizontalPositiveName, HorizontalInvert,
                HorizontalSensitivity),
        GetAxis(VerticalNegativeName, VerticalPositiveName, VerticalInvert, VerticalSensitivity)};
}

}  // namespace sd::toolkit
