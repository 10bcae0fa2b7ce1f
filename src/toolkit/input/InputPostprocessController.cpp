/*
 * Drives one avatar input from the hub beside it. Awake resolves the rig and the hub once, and
 * Step uses them from then on. Step runs the hub before it looks for a rig or an avatar, so the
 * mode and its change event stay current even with nothing to drive. The avatar and its input are
 * looked up again each step, so a new avatar on the rig is picked up at the next one.
 */
#include "toolkit/input/InputPostprocessController.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "toolkit/camera/PlayerCameraController.h"
#include "toolkit/input/AvatarOverallInput.h"
#include "toolkit/input/SetupError.h"

namespace sd::toolkit {

AvatarOverallInput* InputPostprocessController::input() const {
    PlayerCameraController* rig = playerCamera.Get();
    return rig ? rig->ControllableAvatar.Get() : nullptr;
}

void InputPostprocessController::Awake() {
    playerCamera = Ref<PlayerCameraController>(
        gameObject()->GetComponentInParent<PlayerCameraController>(true));
    hub = Ref<InputHubController>(GetComponent<InputHubController>());
    // A thumb on the on-screen stick must not also hold the left mouse button.
    Input::SetSimulateMouseWithTouches(false);
}

void InputPostprocessController::FixedUpdate() {
    Step();
}

void InputPostprocessController::Step() {
    InputHubController* h = hub.Get();
    if (!h) {
        SetupError(*this, "InputPostprocessController", "no InputHubController beside it");
        return;
    }
    h->Process();
    if (!playerCamera) {
        SetupError(*this, "InputPostprocessController", "no PlayerCameraController above it");
        return;
    }
    AvatarOverallInput* avatar = input();
    if (!avatar)
        return;  // the rig is under no avatar right now
    VirtualInputComponent* target = avatar->FindInput(AvatarInputName);
    if (!target) {
        SetupError(*this, "InputPostprocessController",
                   "the avatar has no input named '" + AvatarInputName + "'");
        return;
    }
    // Taken after Process, which may have pointed Input at another device's record.
    const VirtualInputComponent& from = *h->Input;
    // The avatar's input, not the device's, decides which value is copied.
    switch (target->Type) {
        case InputType::Button:
            // Repeating a held state each step is harmless: events fire only when the state
            // changes.
            target->SetIsPressed(from.isPressed());
            break;
        case InputType::Direction: {
            Vec2 d = from.Direction;
            if (NormalizeMagnitude) {
                const float length = std::sqrt(d.x * d.x + d.y * d.y);
                // Only long directions shrink: (3, 4) has length 5 and becomes (0.6, 0.8), while
                // (0.3, 0.4) keeps its half strength.
                if (length > 1.0f)
                    d /= length;
            }
            target->Direction = d;
            break;
        }
        case InputType::Axis:
            target->Axis = NormalizeMagnitude ? std::clamp(from.Axis, -1.0f, 1.0f) : from.Axis;
            break;
    }
}

}  // namespace sd::toolkit
