/*
 * Describes the camera part's enums, records and components to the type registry, pairing each
 * scene name with a C++ type or member. Value types are added ahead of the components that use
 * them, and a base component ahead of those derived from it. The calls only fill the shared
 * registry and create no components. The strings are what scenes refer to, so changing one cuts
 * off scenes that hold the old name, while renaming a C++ member only needs its pointer changed
 * here.
 */
#include "toolkit/camera/CameraToolkitTypes.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeBuilder.h"
#include "platform/physics/ConstantForce.h"
#include "platform/render/Renderer.h"
#include "toolkit/camera/CameraCollisionController.h"
#include "toolkit/camera/CameraMovementController.h"
#include "toolkit/camera/CameraTextureVisual.h"
#include "toolkit/camera/CameraViewConfiguration.h"
#include "toolkit/camera/CameraViewController.h"
#include "toolkit/camera/ComponentBaseConfiguration.h"
#include "toolkit/camera/PlayerCameraController.h"
#include "toolkit/input/AvatarOverallInput.h"

namespace sd::toolkit {

void RegisterCameraToolkitTypes() {
    auto& r = TypeRegistry::Get();
    using Config = CameraConfiguration;
    // The up and forward sources are two enums with their own numbering: 2 is AvatarUp here but
    // AvatarForward in the next table, so a number means nothing without its enum.
    r.AddEnum<Config::UpAxisSource>("UpAxisSource", {{"GlobalUp", 0},
                                                     {"NegativeConstantForce", 1},
                                                     {"AvatarUp", 2},
                                                     {"NegativePhysicsGravity", 3},
                                                     {"OriginUp", 4}});
    r.AddEnum<Config::ForwardAxisSource>("ForwardAxisSource", {{"GlobalForward", 0},
                                                               {"TrackParentDelta", 1},
                                                               {"AvatarForward", 2},
                                                               {"AvatarParentForward", 3},
                                                               {"OriginForward", 4}});
    r.AddEnum<Config::AutofollowMode>("AutofollowMode",
                                      {{"None", 0}, {"AvatarVelocity", 1}, {"ZeroRotation", 2}});
    // A plain record, not a component: view configuration entries hold it as their value, and
    // SetActiveMode copies one into CameraViewController::Mode. A later edit to an entry therefore
    // reaches the view only when the mode is set again.
    r.AddRecord<Config>("CameraConfiguration")
        .Field("IsInSelectionCycle", &Config::IsInSelectionCycle)
        .Field("Origin", &Config::Origin)
        .Field("OriginUpSource", &Config::OriginUpSource)
        .Field("OriginForwardSource", &Config::OriginForwardSource)
        .Field("OriginSlerp", &Config::OriginSlerp)
        .Field("Distance", &Config::Distance)
        .Field("FocusDistance", &Config::FocusDistance)
        .Field("DistanceLerp", &Config::DistanceLerp)
        .Field("Autofollow", &Config::Autofollow)
        .Field("AutofollowLerp", &Config::AutofollowLerp)
        .Field("AutofollowTimeout", &Config::AutofollowTimeout)
        .Field("XLimit", &Config::XLimit)
        .Field("YLimit", &Config::YLimit)
        .Field("FOV", &Config::FOV)
        .Field("FOVLerp", &Config::FOVLerp);
    using ViewEntry = CameraViewConfiguration::Entry;
    // The owner's name is part of the registered name because two classes here nest a type called
    // Entry, and the bare name would be the same for both.
    r.AddRecord<ViewEntry>("CameraViewConfiguration.Entry")
        .Field("key", &ViewEntry::key)
        .Field("value", &ViewEntry::value);
    using VecEntry = ComponentExampleConfiguration::Entry;
    r.AddRecord<VecEntry>("ComponentExampleConfiguration.Entry")
        .Field("key", &VecEntry::key)
        .Field("value", &VecEntry::value);
    using ModeEvent = ConfigurationEventController::ConfigurationEvent;
    r.AddRecord<ModeEvent>("ConfigurationEvent")
        .Field("name", &ModeEvent::name)
        .Field("Event", &ModeEvent::Event);

    // Two names differ only in the case of their first letter. ActiveMode is the stored member
    // itself, while a write to activeMode runs SetActiveMode with the effects that has. Code that
    // wants to switch the mode by name needs the property or the method, not the field.
    r.Add<ComponentBaseConfiguration, Behaviour>("ComponentBaseConfiguration")
        .Field("OnActiveModeSwitched", &ComponentBaseConfiguration::OnActiveModeSwitched)
        .Field("ActiveMode", &ComponentBaseConfiguration::ActiveMode)
        .Method("SetActiveMode", &ComponentBaseConfiguration::SetActiveMode)
        .Property<std::string>(
            "activeMode", [](const ComponentBaseConfiguration& c) { return c.activeMode(); },
            [](ComponentBaseConfiguration& c, const std::string& m) { c.SetActiveMode(m); });
    // Names ComponentBaseConfiguration as its base, so the mode fields and the event above are not
    // listed again. The camController field is marked read-only; SetActiveMode looks the view up
    // afresh on each call and would overwrite a value put there.
    r.Add<CameraViewConfiguration, ComponentBaseConfiguration>("CameraViewConfiguration")
        .Field("Configurations", &CameraViewConfiguration::Configurations)
        .Field("camController", &CameraViewConfiguration::camController)
        .ReadOnlyField()
        .Field("cycleActiveMode", &CameraViewConfiguration::cycleActiveMode)
        .Method("SelectInCycle", &CameraViewConfiguration::SelectInCycle)
        .Method("SelectNext", &CameraViewConfiguration::SelectNext)
        .Method("SelectPrevious", &CameraViewConfiguration::SelectPrevious)
        .Method("ReturnToCycle", &CameraViewConfiguration::ReturnToCycle);
    // Registers a field called Configurations just as the camera version does, but the pointer
    // leads to this class's own member, so the same name gives a different list depending on the
    // component.
    r.Add<ComponentExampleConfiguration, ComponentBaseConfiguration>(
         "ComponentExampleConfiguration")
        .Field("Configurations", &ComponentExampleConfiguration::Configurations);
    // Based on Behaviour, not on the configuration base: it refers to a configuration through a
    // field and is not one itself.
    r.Add<ConfigurationEventController, Behaviour>("ConfigurationEventController")
        .Field("Configuration", &ConfigurationEventController::Configuration)
        .Field("ModeEvents", &ConfigurationEventController::ModeEvents);

    // ReadOnlyField applies to the field added just before it, so the order of the chain counts: a
    // new field slipped in between a Field and its mark would take the mark over. Left writable
    // are the input name and the three offsets; the marked ones are the view's running state, such
    // as Mode, which CameraViewConfiguration fills in.
    r.Add<CameraViewController, Behaviour>("CameraViewController")
        .Field("ViewDeltaDirection", &CameraViewController::ViewDeltaDirection)
        .Field("Mode", &CameraViewController::Mode)
        .ReadOnlyField(true)
        .Field("Collision", &CameraViewController::Collision)
        .ReadOnlyField(true)
        .Field("viewResetTimer", &CameraViewController::viewResetTimer)
        .ReadOnlyField(true)
        .Field("camDistance", &CameraViewController::camDistance)
        .ReadOnlyField(true)
        .Field("originRotation", &CameraViewController::originRotation)
        .ReadOnlyField(true)
        .Field("viewAngles", &CameraViewController::viewAngles)
        .ReadOnlyField(true)
        .Field("avatarVelocity", &CameraViewController::avatarVelocity)
        .ReadOnlyField(true)
        .Field("PositionOffset", &CameraViewController::PositionOffset)
        .Field("RotationOffset", &CameraViewController::RotationOffset)
        .Field("FOVOffset", &CameraViewController::FOVOffset);
    r.Add<PlayerCameraController, Behaviour>("PlayerCameraController")
        .Field("ControllableAvatar", &PlayerCameraController::ControllableAvatar)
        .ReadOnlyField(true)
        .Field("AvatarLayoutParent", &PlayerCameraController::AvatarLayoutParent)
        .Field("PlayerIndex", &PlayerCameraController::PlayerIndex)
        .Field("lastAvatarLayout", &PlayerCameraController::lastAvatarLayout)
        .ReadOnlyField(true);
    // The collider list is not registered, since Start and each change of children rebuild it from
    // the hierarchy; UpdateAvatarColliders lets a caller ask for the same rebuild by name.
    r.Add<CameraCollisionController, Behaviour>("CameraCollisionController")
        .Method("UpdateAvatarColliders", &CameraCollisionController::UpdateAvatarColliders);
    // The texture itself is left out because Start makes it. Resolution is read only there, so a
    // write after the start does not resize the picture.
    r.Add<CameraTextureVisual, Behaviour>("CameraTextureVisual")
        .Field("TargetRenderer", &CameraTextureVisual::TargetRenderer)
        .Field("Resolution", &CameraTextureVisual::Resolution);
    // The numbers repeat those in the enum's declaration, Local = 0 and Global = 1, so the two
    // places must change together.
    r.AddEnum<CameraMovementController::MotionType>("MotionType", {{"Local", 0}, {"Global", 1}});
    // The `input` reference is not offered to scenes, as Start replaces it with what it finds
    // among the parents.
    r.Add<CameraMovementController, Behaviour>("CameraMovementController")
        .Field("HorizontalDirection", &CameraMovementController::HorizontalDirection)
        .Field("RiseButton", &CameraMovementController::RiseButton)
        .Field("DescendButton", &CameraMovementController::DescendButton)
        .Field("Motion", &CameraMovementController::Motion)
        .Field("Speed", &CameraMovementController::Speed)
        .Method("ToggleMotionType", &CameraMovementController::ToggleMotionType);
}

}  // namespace sd::toolkit
