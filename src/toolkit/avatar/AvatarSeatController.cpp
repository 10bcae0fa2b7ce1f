/*
 * Seats a rider by parenting its transform under the seat object and frees it by parenting it out
 * again, so the hierarchy itself records who sits there. Start hooks two events, the receiver's
 * perform event for sitting down and the carrier's exit press for getting up, and both end in
 * SetSenderSeatState. That method moves the transform and switches the rider's body between
 * carried and simulated; OnDestroy unhooks both listeners.
 */
#include "toolkit/avatar/AvatarSeatController.h"

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "toolkit/camera/CameraCollisionController.h"
#include "toolkit/input/AvatarOverallInput.h"
#include "toolkit/state/InteractionReceiverController.h"
#include "toolkit/state/InteractionSenderController.h"
#include "toolkit/state/SetupLine.h"

namespace sd::toolkit {

namespace {
// The rider's own body: at or above the rider, but never the carrier's above the seat.
Rigidbody* RiderBody(Transform* rider, const Transform* seat) {
    // The stop at the seat matters for a rider already seated: its parents lead on to the carrier,
    // whose body would be returned if the rider had none of its own.
    for (Transform* t = rider; t && t != seat; t = t->parent())
        if (auto* b = t->gameObject()->GetComponent<Rigidbody>())
            return b;
    return nullptr;
}
}  // namespace

bool AvatarSeatController::Occupied() const {
    return transform()->childCount() > 0;
}

void AvatarSeatController::Start() {
    Ref<AvatarSeatController> self(this);
    if (InteractionReceiverController* r = InteractionReceiver.Get()) {
        // The listener holds a Ref instead of `this`, so a call that comes after the seat is gone
        // gets null and returns.
        performId_ = r->OnInteractionPerform.AddListener([self](InteractionSenderController* s) {
            AvatarSeatController* seat = self.Get();
            if (!seat || !s || seat->Occupied())
                return;
            // Fired before the rider is parented, so listeners of OnEnter still see an empty seat.
            seat->OnEnter.Invoke();
            seat->SetSenderSeatState(s->transform(), true);
        });
    } else {
        ReportSetup(*this, "AvatarSeatController", "no InteractionReceiver");
    }
    AvatarOverallInput* carrier = gameObject()->GetComponentInParent<AvatarOverallInput>();
    if (carrier) {
        auto it = carrier->inputs().find(ExitButton);
        hasExit_ = it != carrier->inputs().end();
        if (hasExit_)
            exit_ = it->second;
    }
    if (!hasExit_) {
        ReportSetup(*this, "AvatarSeatController", "no input '" + ExitButton + "' above the seat");
        return;
    }
    exitId_ = exit_->OnPress.AddListener([self] {
        AvatarSeatController* seat = self.Get();
        if (!seat || !seat->Occupied())
            return;
        seat->OnExit.Invoke();
        // The exit event may have taken the rider out already.
        if (seat->Occupied())
            seat->SetSenderSeatState(seat->transform()->GetChild(0), false);
    });
}

void AvatarSeatController::OnDestroy() {
    if (InteractionReceiverController* r = InteractionReceiver.Get())
        r->OnInteractionPerform.RemoveListener(performId_);
    if (hasExit_)
        exit_->OnPress.RemoveListener(exitId_);
}

void AvatarSeatController::SetSenderSeatState(Transform* sender, bool isUsingSeat) {
    if (!sender)
        return;
    auto* collision = gameObject()->GetComponentInParent<CameraCollisionController>(true);
    Transform* carrier = collision ? collision->transform() : nullptr;
    // Looked up before the parent changes: on entry the body may belong to a parent of the sender,
    // and once the sender hangs under the seat the walk would stop short of it.
    Rigidbody* body = RiderBody(sender, transform());
    if (isUsingSeat)
        sender->SetParent(transform(), true);
    else
        sender->SetParent(carrier ? carrier->parent() : nullptr, true);
    if (!body)
        return;
    body->isKinematic = isUsingSeat;
    for (Collider* c : body->GetColliders()) c->SetEnabled(!isUsingSeat);
    Vec3 velocity(0.0f);
    if (!isUsingSeat && carrier) {
        // The rider has left the carrier's hierarchy by now, so this search cannot pick up the
        // rider's own body.
        if (auto* moving = carrier->gameObject()->GetComponentInChildren<Rigidbody>())
            velocity = moving->velocity();
    }
    // Put to sleep first: sleeping stops a body, so the carrier's motion is given after it
    // (and wakes the rider) rather than lost.
    if (isUsingSeat)
        body->SetVelocity(velocity);
    body->Sleep();
    if (!isUsingSeat && velocity != Vec3(0.0f))
        body->SetVelocity(velocity);
}

}  // namespace sd::toolkit
