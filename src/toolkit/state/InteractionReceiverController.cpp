/*
 * Keeps the list of senders focused on an object and reports when it starts and stops being in
 * use. Start subscribes the receiver to its own focus and unfocus events, so a sender only raises
 * those events and the list follows from them; while one of them is locked, its part of the
 * bookkeeping does not run. The pickup component finds the receiver on its own object and
 * reparents that object under the sender that performs an interaction.
 */
#include "toolkit/state/InteractionReceiverController.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "toolkit/state/InteractionSenderController.h"

namespace sd::toolkit {

void InteractionReceiverController::Start() {
    // Listeners hold a Ref, not `this`: an event outliving the receiver calls nothing.
    Ref<InteractionReceiverController> self(this);
    focusedId_ = OnSenderFocused.AddListener([self](InteractionSenderController* s) {
        if (auto* r = self.Get())
            r->Focused(s);
    });
    unfocusedId_ = OnSenderUnfocused.AddListener([self](InteractionSenderController* s) {
        if (auto* r = self.Get())
            r->Unfocused(s);
    });
}

// A sender already listed is ignored, so a repeated focus neither adds a second entry nor raises
// OnInteractionActive again.
void InteractionReceiverController::Focused(InteractionSenderController* sender) {
    for (const auto& s : focusedSenders)
        if (s.Get() == sender)
            return;
    // Raised before the sender is added, so its listeners still read a FocusCount of 0.
    if (focusedSenders.empty())
        OnInteractionActive.Invoke();
    focusedSenders.push_back(Ref<InteractionSenderController>(sender));
}

void InteractionReceiverController::Unfocused(InteractionSenderController* sender) {
    auto it = std::find_if(focusedSenders.begin(), focusedSenders.end(),
                           [sender](const auto& s) { return s.Get() == sender; });
    if (it == focusedSenders.end())
        return;
    // With senders A and B focused, A leaving raises nothing and B leaving afterwards does. The
    // last sender is still listed when the event begins.
    if (focusedSenders.size() == 1)
        OnInteractionInactive.Invoke();
    // The event may have changed the list; the sender is looked up again.
    it = std::find_if(focusedSenders.begin(), focusedSenders.end(),
                      [sender](const auto& s) { return s.Get() == sender; });
    if (it != focusedSenders.end())
        focusedSenders.erase(it);
}

void InteractionReceiverController::OnDisable() {
    log::Info("Receiver has been disabled");
    // An Unfocused that arrives later for one of these senders finds no entry and returns early.
    focusedSenders.clear();
}

void InteractionReceiverController::OnDestroy() {
    OnSenderFocused.RemoveListener(focusedId_);
    OnSenderUnfocused.RemoveListener(unfocusedId_);
}

void ObjectPickupController::Start() {
    receiver_ = GetComponent<InteractionReceiverController>();
    if (!receiver_)
        return;
    Ref<ObjectPickupController> self(this);
    listener_ = receiver_->OnInteractionPerform.AddListener([self](InteractionSenderController* s) {
        ObjectPickupController* pickup = self.Get();
        if (!pickup || !s)
            return;
        // Carried along by the sender's object; taking up one's own ancestor is refused there.
        pickup->transform()->SetParent(s->transform(), true);
    });
}

void ObjectPickupController::OnDestroy() {
    // The receiver is held by a Ref and may be gone before this component, so it is checked again
    // here.
    if (auto* r = receiver_.Get())
        r->OnInteractionPerform.RemoveListener(listener_);
}

}  // namespace sd::toolkit
