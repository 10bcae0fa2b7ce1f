#pragma once
/// InteractionSenderController: an avatar's probe for usable objects. Every frame it casts from
/// RayOrigin towards the point the player looks at; the receiver it hits is focused, and a
/// press of the avatar's InteractButton uses it. Main thread only.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "toolkit/input/VirtualInputComponent.h"

namespace sd {
class Collider;
}

namespace sd::toolkit {

class AvatarOverallInput;
class InteractionReceiverController;

class InteractionSenderController : public Behaviour {
public:
    std::string InteractButton = "Interact";
    Ref<AvatarOverallInput> input;
    Ref<Transform> RayOrigin;
    float RayLength = 0.0f;
    /// Probe radius; 0 is a thin ray.
    float RayThickness = 0.0f;
    Ref<Collider> receiverCollider;
    Ref<InteractionReceiverController> receiver;

    InteractionReceiverController* Receiver() const { return receiver.Get(); }
    /// Unfocuses the old receiver and focuses the new one; the same one again does nothing.
    void SetReceiver(InteractionReceiverController* value);
    bool HasReceiver() const { return static_cast<bool>(receiver); }

    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

    /// Uses the focused receiver (the interact button does this).
    void Perform();
    /// One probe now (Update does this every frame).
    void Probe();

private:
    // A share of the avatar's button record, so removing the listener is always safe.
    VirtualInputRef button_;
    bool hasButton_ = false;
    ListenerId pressId_ = 0;
};

}  // namespace sd::toolkit
