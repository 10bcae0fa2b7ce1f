#pragma once
/// AvatarSeatController: a seat (of a cart, of another avatar) that an avatar sits in when it
/// uses the seat's receiver, and leaves with the carrier's exit button. The seat object stays
/// empty but for its rider: a child means occupied. Main thread only.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "toolkit/input/VirtualInputComponent.h"

namespace sd::toolkit {

class InteractionReceiverController;

class AvatarSeatController : public Behaviour {
public:
    std::string ExitButton = "Exit";
    Ref<InteractionReceiverController> InteractionReceiver;
    Event<> OnEnter;
    Event<> OnExit;

    void Start() override;
    void OnDestroy() override;

    bool Occupied() const;
    /// Seats `sender` (keeping its world pose, its body carried and out of collisions) or puts
    /// it back beside the carrier with the carrier's motion.
    void SetSenderSeatState(Transform* sender, bool isUsingSeat);

private:
    ListenerId performId_ = 0;
    ListenerId exitId_ = 0;
    // A share of the carrier's exit record, so removing the listener is safe whichever of the
    // two goes first.
    VirtualInputRef exit_;
    bool hasExit_ = false;
};

}  // namespace sd::toolkit
