/*
 * Tells the type registry about the toolkit's state, timer, interaction and link components, and
 * adds the properties that links can use. Two tables are filled: TypeRegistry takes fields,
 * methods, records and enums by name, and LinkProperties takes getters with optional setters,
 * which ParameterLinkerController turns to when no field answers. Registration has to come before
 * any link is resolved, because the link's names are matched against these entries. The strings
 * are therefore keys: a changed one stops the link paths that use it from resolving.
 */
#include "toolkit/state/StateTypes.h"

#include "platform/core/GameObject.h"
#include "platform/core/TypeBuilder.h"
#include "platform/physics/Collider.h"
#include "toolkit/camera/PlayerCameraController.h"
#include "toolkit/input/AvatarOverallInput.h"
#include "toolkit/physics/ObjectHealthController.h"
#include "toolkit/state/BaseEvent.h"
#include "toolkit/state/InteractionReceiverController.h"
#include "toolkit/state/InteractionSenderController.h"
#include "toolkit/state/LinkProperties.h"
#include "toolkit/state/ObjectStateAnimator.h"
#include "toolkit/state/ObjectStateController.h"
#include "toolkit/state/ObjectTimerController.h"
#include "toolkit/state/ParameterLinkerController.h"

namespace sd::toolkit {

// Only the first call registers; later calls return at once, so several start-up paths may call
// it.
void RegisterStateToolkitTypes() {
    static bool done = false;
    if (done)
        return;
    // Set before the work, so a call made while registration is under way also returns.
    done = true;
    auto& r = TypeRegistry::Get();

    // A link path can step into a field held by value only if its type is registered as a record.
    // These two entries let a path go through an event of either type and end at its Locked flag.
    r.AddRecord<BaseEvent<>>("BaseEvent").Field("Locked", &BaseEvent<>::Locked);
    r.AddRecord<InteractionEvent>("InteractionEvent").Field("Locked", &InteractionEvent::Locked);

    using StateC = ObjectStateController;
    r.AddRecord<StateC::State>("ObjectStateController.State")
        .Field("name", &StateC::State::name)
        .Field("OnSelect", &StateC::State::OnSelect);
    r.Add<StateC, Behaviour>("ObjectStateController")
        .Field("stateIndex", &StateC::stateIndex)
        .Field("OnBeforeStateChange", &StateC::OnBeforeStateChange)
        .Field("States", &StateC::States)
        .Method("SelectNext", &StateC::SelectNext)
        .Method("SelectPrevious", &StateC::SelectPrevious)
        .Method("SetStateIndex", &StateC::SetStateIndex)
        .Method("SetStateName", &StateC::SetStateName);
    // Names are matched by exact case, so these are separate from the field above: a link to
    // "stateIndex" writes the bare field, while one to "StateIndex" goes through SetStateIndex.
    LinkProperties::Add("StateIndex", &StateC::StateIndex, &StateC::SetStateIndex);
    LinkProperties::Add("StateName", &StateC::StateName, &StateC::SetStateName);

    r.AddRecord<FloatParameter>("FloatParameter")
        .Field<std::string>("name", &FloatParameter::name)
        .Field("Value", &FloatParameter::Value)
        .Field("Lerp", &FloatParameter::Lerp);
    r.AddRecord<BoolParameter>("BoolParameter")
        .Field<std::string>("name", &BoolParameter::name)
        .Field("Value", &BoolParameter::Value);
    r.AddRecord<IntParameter>("IntParameter")
        .Field<std::string>("name", &IntParameter::name)
        .Field("Value", &IntParameter::Value);
    using StateA = ObjectStateAnimator;
    // The parameter records above describe the element types of the lists in this state.
    r.AddRecord<StateA::State>("ObjectStateAnimator.State")
        .Field("name", &StateA::State::name)
        .Field("Floats", &StateA::State::Floats)
        .Field("Booleans", &StateA::State::Booleans)
        .Field("Integers", &StateA::State::Integers);
    r.Add<StateA, Behaviour>("ObjectStateAnimator")
        .Field("ActiveState", &StateA::ActiveState)
        .Field("States", &StateA::States)
        .Field("Default", &StateA::Default)
        .Field("UseDefaultState", &StateA::UseDefaultState)
        .Method("SetActiveState", &StateA::SetActiveState);

    using Timer = ObjectTimerController;
    r.AddRecord<Timer::SequenceSection>("ObjectTimerController.SequenceSection")
        .Field("name", &Timer::SequenceSection::name)
        .Field("Time", &Timer::SequenceSection::Time)
        .Field("OnTimeElapsed", &Timer::SequenceSection::OnTimeElapsed);
    // ReadOnlyField applies to the field named just before it, so only Timer and CurrentSection
    // are marked; both are progress that the running countdown keeps, not settings.
    r.Add<Timer, Behaviour>("ObjectTimerController")
        .Field("PlayOnAwake", &Timer::PlayOnAwake)
        .Field("OnReset", &Timer::OnReset)
        .Field("Timer", &Timer::Timer)
        .ReadOnlyField(true)
        .Field("CurrentSection", &Timer::CurrentSection)
        .ReadOnlyField(true)
        .Field("Sequence", &Timer::Sequence)
        .Method("StartTimer", &Timer::StartTimer)
        .Method("ResetTimer", &Timer::ResetTimer);
    // Added without a setter, so it can only be a link's source; as a target, CopyLinks reports
    // that it cannot be written and idles the link. With 2 seconds left of a 5 second section it
    // reads 2 / 5 = 0.4.
    LinkProperties::Add("NormalizedTime", &Timer::NormalizedTime);

    using Receiver = InteractionReceiverController;
    r.Add<Receiver, Behaviour>("InteractionReceiverController")
        .Field("OnSenderFocused", &Receiver::OnSenderFocused)
        .Field("OnSenderUnfocused", &Receiver::OnSenderUnfocused)
        .Field("OnInteractionActive", &Receiver::OnInteractionActive)
        .Field("OnInteractionInactive", &Receiver::OnInteractionInactive)
        .Field("OnInteractionPerform", &Receiver::OnInteractionPerform);
    // Registered with no members of its own, which still makes the type known by name.
    r.Add<ObjectPickupController, Behaviour>("ObjectPickupController");

    using Sender = InteractionSenderController;
    r.Add<Sender, Behaviour>("InteractionSenderController")
        .Field("InteractButton", &Sender::InteractButton)
        .Field("RayOrigin", &Sender::RayOrigin)
        .Field("RayLength", &Sender::RayLength)
        .Field("RayThickness", &Sender::RayThickness)
        .Field("receiverCollider", &Sender::receiverCollider)
        .ReadOnlyField(true)
        .Field("receiver", &Sender::receiver)
        .ReadOnlyField(true)
        .Method("Perform", &Sender::Perform);
    // Both are read-only for links. Their names differ only in case from the `receiver` field, or
    // not at all from the getters, so a path has to be spelled exactly.
    LinkProperties::Add("Receiver", &Sender::Receiver);
    LinkProperties::Add("HasReceiver", &Sender::HasReceiver);

    // A HUD's links start at whichever avatar the rig drives.
    LinkProperties::AddRead<PlayerCameraController>(
        "ControllableAvatar",
        +[](const PlayerCameraController& rig) { return rig.ControllableAvatar.Get(); });

    // Health bars fill from the health model.
    LinkProperties::Add("NormalizedHealth", &ObjectHealthController::NormalizedHealth);
    // A link that writes Health calls SetHealth and does not touch a field, so whatever that
    // method does on a change happens for links too. Only the properties are added here; the
    // component itself is not registered in this function.
    LinkProperties::Add("Health", &ObjectHealthController::Health,
                        &ObjectHealthController::SetHealth);

    // The numbers must stay equal to the enumerators in ParameterLinkerController.h, for instance
    // Integer = 2 in both places, or a stored number would select another member.
    r.AddEnum<EntryPointMode>("EntryPointMode", {{"ThisTransform", 0}, {"CustomEntryPoint", 1}});
    r.AddEnum<AnimatorParameterType>("AnimatorParameterType",
                                     {{"None", 0}, {"Boolean", 1}, {"Integer", 2}, {"Float", 3}});
    // Only the settings are listed. The resolved ends, the idle flag and the two value buffers
    // stay out, because InitializeLink and CopyLinks build them at run time.
    r.AddRecord<ParameterLink>("ParameterLink")
        .Field("name", &ParameterLink::name)
        .Field("SourceObjectPath", &ParameterLink::SourceObjectPath)
        .Field("SourceComponentType", &ParameterLink::SourceComponentType)
        .Field("SourceParameterName", &ParameterLink::SourceParameterName)
        .Field("SourceEntryPoint", &ParameterLink::SourceEntryPoint)
        .Field("SourceAnimatorParameterType", &ParameterLink::SourceAnimatorParameterType)
        .Field("TargetObjectPath", &ParameterLink::TargetObjectPath)
        .Field("TargetComponentType", &ParameterLink::TargetComponentType)
        .Field("TargetParameterName", &ParameterLink::TargetParameterName)
        .Field("TargetEntryPoint", &ParameterLink::TargetEntryPoint)
        .Field("TargetAnimatorParameterType", &ParameterLink::TargetAnimatorParameterType);
    using Linker = ParameterLinkerController;
    // customEntryPoint is left out because ResolveEntryPoint recomputes it from the two entry
    // fields. InitializeLinks is callable by name, which gives a way to resolve again after a
    // change that is not a re-parenting.
    r.Add<Linker, Behaviour>("ParameterLinkerController")
        .Field("CustomEntryComponent", &Linker::CustomEntryComponent)
        .Field("CustomEntryParameter", &Linker::CustomEntryParameter)
        .Field("Links", &Linker::Links)
        .Method("InitializeLinks", &Linker::InitializeLinks);
}

}  // namespace sd::toolkit
