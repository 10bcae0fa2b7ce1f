/*
 * Describes the input classes to the type registry, so that scene data and field copies can reach
 * their members by name. Shared enums and records are described first, then the components that
 * hold them. Several members appear both as a raw field and as a property or method; the raw field
 * writes the member alone, while the other route runs the setter with its side effects.
 */
#include "toolkit/input/InputToolkitTypes.h"

#include "platform/core/TypeBuilder.h"
#include "toolkit/camera/PlayerCameraController.h"
#include "toolkit/input/AvatarOverallInput.h"
#include "toolkit/input/CursorModeInput.h"
#include "toolkit/input/InputHubController.h"
#include "toolkit/input/InputPostprocessController.h"
#include "toolkit/input/InputTransferController.h"
#include "toolkit/input/InputVibrationController.h"
#include "toolkit/input/ManagerInputController.h"
#include "toolkit/input/VirtualInputCodec.h"

namespace sd::toolkit {

void RegisterInputToolkitTypes() {
    auto& r = TypeRegistry::Get();
    // The numbers repeat the enum's own values by hand, so a new or renumbered enumerator has to
    // be changed in both places.
    r.AddEnum<InputType>("InputType", {{"Button", 0}, {"Axis", 1}, {"Direction", 2}});
    // lastIsPressed is the live state that isPressed() returns. Writing it as a field bypasses
    // SetIsPressed, so neither event fires, and the next SetIsPressed compares against the written
    // value.
    r.AddRecord<VirtualInputComponent>("VirtualInputComponent")
        .Field("Type", &VirtualInputComponent::Type)
        .Field("Direction", &VirtualInputComponent::Direction)
        .Field("Axis", &VirtualInputComponent::Axis)
        .Field("OnPress", &VirtualInputComponent::OnPress)
        .Field("OnRelease", &VirtualInputComponent::OnRelease)
        .Field("IsPressed", &VirtualInputComponent::IsPressed)
        .Field("lastIsPressed", &VirtualInputComponent::lastIsPressed);
    // The value goes through the VirtualInputRef codec: reading fills the record the entry already
    // holds, and a copied entry gets a separate record.
    r.AddRecord<InputEntry>("InputEntry")
        .Field("key", &InputEntry::key)
        .Field("value", &InputEntry::value);

    // hasPlayer and HasPlayer differ only in case: the first is the stored member, the second
    // writes through SetHasPlayer.
    r.Add<AvatarOverallInput, Behaviour>("AvatarOverallInput")
        .Field("hasPlayer", &AvatarOverallInput::hasPlayer)
        .Field("OnPlayerEnter", &AvatarOverallInput::OnPlayerEnter)
        .Field("OnPlayerExit", &AvatarOverallInput::OnPlayerExit)
        .Field("CameraPosition", &AvatarOverallInput::CameraPosition)
        .Field("LookRotation", &AvatarOverallInput::LookRotation)
        .Field("LookPosition", &AvatarOverallInput::LookPosition)
        .Field("AvatarLayoutPrefab", &AvatarOverallInput::AvatarLayoutPrefab)
        .Field("Inputs", &AvatarOverallInput::Inputs)
        .Method("SetHasPlayer", &AvatarOverallInput::SetHasPlayer)
        .Property<bool>(
            "HasPlayer", [](const AvatarOverallInput& a) { return a.HasPlayer(); },
            [](AvatarOverallInput& a, const bool& v) { a.SetHasPlayer(v); });

    // These are the base settings a template hands to a rig's controller. Copying VirtualInput
    // gives the target a new record, so a handle taken earlier still points at the old one; the
    // hub takes its handle again in Process.
    r.Add<InputComponentController, Behaviour>("InputComponentController")
        .Field("DeviceIndex", &InputComponentController::DeviceIndex)
        .Field("VirtualInput", &InputComponentController::VirtualInput);

    r.AddEnum<InputHubController::Mode>(
        "Mode", {{"None", 0}, {"Keyboard", 1}, {"Mouse", 2}, {"Gamepad", 3}, {"Touchscreen", 4}});
    // InputMode is the enum field; inputMode gives the same state as a plain int, so Gamepad reads
    // as 3, and it is registered without a setter.
    r.Add<InputHubController, Behaviour>("InputHubController")
        .Field("InputMode", &InputHubController::InputMode)
        .Field("OnInputModeChanged", &InputHubController::OnInputModeChanged)
        .Field("Input", &InputHubController::Input)
        .Field("Keyboard", &InputHubController::Keyboard)
        .Field("Mouse", &InputHubController::Mouse)
        .Field("Gamepad", &InputHubController::Gamepad)
        .Field("Touchscreen", &InputHubController::Touchscreen)
        .Property<int>("inputMode",
                       [](const InputHubController& h) { return static_cast<int>(h.inputMode()); });

    // The two references marked read-only are overwritten by Awake, so a value stored for them
    // would not last.
    r.Add<InputPostprocessController, Behaviour>("InputPostprocessController")
        .Field("AvatarInputName", &InputPostprocessController::AvatarInputName)
        .Field("NormalizeMagnitude", &InputPostprocessController::NormalizeMagnitude)
        .Field("playerCamera", &InputPostprocessController::playerCamera)
        .ReadOnlyField()
        .Field("hub", &InputPostprocessController::hub)
        .ReadOnlyField();

    // The mode is consulted only while links are built, so changing it later leaves existing links
    // flowing the old way until the partner changes.
    r.AddEnum<InputTransferController::TransferMode>("TransferMode", {{"Send", 0}, {"Receive", 1}});
    // Setting otherAvatar releases the old receiving inputs and reconnects; writing the
    // OtherAvatar field does neither. Awake turns a partner loaded into the field into a proper
    // connection by passing it through the setter.
    r.Add<InputTransferController, Behaviour>("InputTransferController")
        .Field("OtherAvatar", &InputTransferController::OtherAvatar)
        .Property<AvatarOverallInput*>(
            "otherAvatar", [](const InputTransferController& t) { return t.otherAvatar(); },
            [](InputTransferController& t, AvatarOverallInput* const& a) { t.SetOtherAvatar(a); })
        .Field("mode", &InputTransferController::mode)
        .Field("thisAvatar", &InputTransferController::thisAvatar)
        .ReadOnlyField()
        .Field("ConnectedInputs", &InputTransferController::ConnectedInputs)
        .ReadOnlyField(true);

    // Passes the address of the static reference, not its present value, so registration may run
    // before any manager's Awake fills it.
    r.Add<ManagerInputController, Behaviour>("ManagerInputController")
        .LiveInstance(&ManagerInputController::Instance);
    // Has no fields to register: the rig, the manager and the controllers are all looked up in
    // Start.
    r.Add<InputConfigurationController, Behaviour>("InputConfigurationController");

    r.AddEnum<CursorLockMode>("CursorLockMode", {{"None", 0}, {"Locked", 1}, {"Confined", 2}});
    r.Add<CursorModeInput, Behaviour>("CursorModeInput");

    // Hub has to be assigned from outside, as the component never searches for one; without it
    // Vibrate reports a set-up error and returns.
    r.Add<InputVibrationController, Behaviour>("InputVibrationController")
        .Field("DeviceIndex", &InputVibrationController::DeviceIndex)
        .Field("Power", &InputVibrationController::Power)
        .Field("Hub", &InputVibrationController::Hub)
        .Method("Vibrate", &InputVibrationController::Vibrate);
}

}  // namespace sd::toolkit
