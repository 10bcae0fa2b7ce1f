#pragma once
/// CharacterBasicController: walks and jumps a rigid-body avatar from its virtual inputs
/// (a direction and a button by name), turned the way the player looks. Main thread only.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"

namespace sd {
class Rigidbody;
}

namespace sd::toolkit {

class AvatarOverallInput;
class VirtualInputComponent;

class CharacterBasicController : public Behaviour {
public:
    std::string MovementDirection = "Movement";
    std::string JumpButton = "Jump";
    Ref<AvatarOverallInput> input;
    float MoveSpeed = 2.0f;
    float JumpPower = 5.0f;
    bool isGrounded = false;
    Event<> OnLand;
    Event<> OnAirborne;
    Ref<Rigidbody> rigidbody;

    bool IsGrounded() const { return isGrounded; }
    /// Fires OnLand or OnAirborne when the value changes, then stores it.
    void SetIsGrounded(bool value);

    void Awake() override;
    void Update() override;
    void FixedUpdate() override;

    /// Whether the ground ray from just above the feet hits anything but the avatar itself.
    bool GroundBelow() const;

private:
    void FindInputs();
    // Looked up once: a step reads the records, not their names.
    VirtualInputComponent* movement_ = nullptr;
    VirtualInputComponent* jump_ = nullptr;
    Ref<AvatarOverallInput> inputsOf_;
};

}  // namespace sd::toolkit
