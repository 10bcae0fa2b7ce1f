#pragma once
/// The usable end of focus-and-use: InteractionReceiverController on an object hears which
/// senders (avatars' probes) look at it and when one uses it; ObjectPickupController on the
/// same object lets a use carry the object away. Main thread only.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "toolkit/state/BaseEvent.h"

namespace sd::toolkit {

class InteractionSenderController;

/// A lockable event that hands over the sender.
using InteractionEvent = BaseEvent<InteractionSenderController*>;

class InteractionReceiverController : public Behaviour {
public:
    InteractionEvent OnSenderFocused;
    InteractionEvent OnSenderUnfocused;
    /// The first sender arrived / the last one left.
    Event<> OnInteractionActive;
    Event<> OnInteractionInactive;
    InteractionEvent OnInteractionPerform;
    std::vector<Ref<InteractionSenderController>> focusedSenders;

    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

    int FocusCount() const { return static_cast<int>(focusedSenders.size()); }

private:
    void Focused(InteractionSenderController* sender);
    void Unfocused(InteractionSenderController* sender);
    ListenerId focusedId_ = 0;
    ListenerId unfocusedId_ = 0;
};

class ObjectPickupController : public Behaviour {
public:
    void Start() override;
    void OnDestroy() override;

private:
    Ref<InteractionReceiverController> receiver_;
    ListenerId listener_ = 0;
};

}  // namespace sd::toolkit
