/*
 * Describes the walking controller and the seat to the type registry, tying each scene name to a
 * member, and offers the grounded state as a link property. A static flag makes the function do
 * its work on the first call and return at once on later ones.
 */
#include "toolkit/avatar/AvatarTypes.h"

#include "platform/core/GameObject.h"
#include "platform/core/TypeBuilder.h"
#include "platform/physics/Rigidbody.h"
#include "toolkit/avatar/AvatarSeatController.h"
#include "toolkit/avatar/CharacterBasicController.h"
#include "toolkit/state/InteractionReceiverController.h"
#include "toolkit/state/LinkProperties.h"

namespace sd::toolkit {

void RegisterAvatarToolkitTypes() {
    static bool done = false;
    if (done)
        return;
    done = true;
    auto& r = TypeRegistry::Get();
    using Basic = CharacterBasicController;
    r.Add<Basic, Behaviour>("CharacterBasicController")
        .Field("MovementDirection", &Basic::MovementDirection)
        .Field("JumpButton", &Basic::JumpButton)
        .Field("MoveSpeed", &Basic::MoveSpeed)
        .Field("JumpPower", &Basic::JumpPower)
        .Field("isGrounded", &Basic::isGrounded)
        .ReadOnlyField(true)
        .Field("OnLand", &Basic::OnLand)
        .Field("OnAirborne", &Basic::OnAirborne);
    // Links go through the getter and setter, so a write here fires OnLand or OnAirborne on a
    // change, which a plain write to the isGrounded field would skip.
    LinkProperties::Add("IsGrounded", &Basic::IsGrounded, &Basic::SetIsGrounded);

    r.Add<AvatarSeatController, Behaviour>("AvatarSeatController")
        .Field("ExitButton", &AvatarSeatController::ExitButton)
        .Field("InteractionReceiver", &AvatarSeatController::InteractionReceiver)
        .Field("OnEnter", &AvatarSeatController::OnEnter)
        .Field("OnExit", &AvatarSeatController::OnExit);
}

}  // namespace sd::toolkit
