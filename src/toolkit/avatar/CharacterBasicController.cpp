/*
 * Turns the avatar by the yaw of the look rotation in Update, and moves its body in FixedUpdate.
 * Each fixed step finds the inputs, casts for ground, reports a change through SetIsGrounded and
 * then sets the velocity, so the jump test uses the ground state of the same step.
 */
#include "toolkit/avatar/CharacterBasicController.h"

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "toolkit/input/AvatarOverallInput.h"

namespace sd::toolkit {

namespace {
Quat YawOf(const Quat& look) {
    return math::Euler({0.0f, math::ToEuler(look).y, 0.0f});
}
}  // namespace

void CharacterBasicController::SetIsGrounded(bool value) {
    if (isGrounded && !value)
        OnAirborne.Invoke();
    else if (!isGrounded && value)
        OnLand.Invoke();
    // Stored after the events, so a listener that reads isGrounded still gets the old value.
    isGrounded = value;
}

void CharacterBasicController::Awake() {
    input = GetComponent<AvatarOverallInput>();
    rigidbody = GetComponent<Rigidbody>();
}

void CharacterBasicController::FindInputs() {
    // The records are kept until `input` refers to another component; a changed MovementDirection
    // or JumpButton name is not looked up before then.
    if (inputsOf_ == input)
        return;
    inputsOf_ = input;
    movement_ = input ? input->FindInput(MovementDirection) : nullptr;
    jump_ = input ? input->FindInput(JumpButton) : nullptr;
}

void CharacterBasicController::Update() {
    if (AvatarOverallInput* in = input.Get())
        transform()->SetLocalRotation(YawOf(in->LookRotation));
}

bool CharacterBasicController::GroundBelow() const {
    const Vec3 down = -transform()->up();
    // Starting 0.1 above the position with a length of 0.2, the ray reaches 0.1 below it.
    const Vec3 origin = transform()->position() + transform()->up() * 0.1f;
    // The ray starts inside the avatar's own feet; those do not count as ground.
    for (const RaycastHit& hit : Physics::RaycastAll(origin, down, 0.2f, kDefaultCastLayers,
                                                     QueryTriggerInteraction::Ignore)) {
        // The closest point equals the origin when the origin lies inside the collider.
        if (hit.collider && Physics::ClosestPoint(origin, *hit.collider) == origin)
            continue;
        return true;
    }
    return false;
}

void CharacterBasicController::FixedUpdate() {
    AvatarOverallInput* in = input.Get();
    Rigidbody* body = rigidbody.Get();
    if (!in || !body)
        return;
    FindInputs();
    const Quat q = YawOf(in->LookRotation);
    const Vec2 d = movement_ ? movement_->Direction : Vec2(0.0f);
    const Vec3 v = q * Vec3(d.x, 0.0f, d.y);
    // The vertical speed is carried over, so setting the velocity below does not cancel the fall.
    float vy = body->velocity().y;
    SetIsGrounded(GroundBelow());
    // Held, not pressed: while the ray still hits after take-off the upward speed is set again.
    if (isGrounded && jump_ && jump_->lastIsPressed)
        vy = JumpPower;
    body->SetVelocity({v.x * MoveSpeed, vy, v.z * MoveSpeed});
}

}  // namespace sd::toolkit
