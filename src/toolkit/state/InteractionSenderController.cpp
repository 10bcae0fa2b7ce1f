/*
 * Casts a ray or a sphere each frame to find what the player looks at, and keeps the focused
 * receiver up to date. Update runs Probe, which turns the collider it hits into a receiver and
 * hands it to SetReceiver, where the unfocus and focus events are raised. Start subscribes Perform
 * to the press of the avatar's interact button, and Perform raises the current receiver's
 * OnInteractionPerform. The last collider hit is remembered, so a steady gaze needs no new search
 * for the receiver.
 */
#include "toolkit/state/InteractionSenderController.h"

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "toolkit/input/AvatarOverallInput.h"
#include "toolkit/state/InteractionReceiverController.h"
#include "toolkit/state/SetupLine.h"

namespace sd::toolkit {

void InteractionSenderController::SetReceiver(InteractionReceiverController* value) {
    InteractionReceiverController* old = receiver.Get();
    if (old == value)
        return;
    // Stored before either event is raised, so a listener that reads the receiver or calls
    // SetReceiver again works from the new value.
    receiver = value;
    if (old)
        old->OnSenderUnfocused.Invoke(this);
    // A listener of the unfocus event may have chosen another receiver by now; the focus event for
    // this one would then be out of date and is skipped.
    if (value && receiver.Get() == value)
        value->OnSenderFocused.Invoke(this);
}

void InteractionSenderController::Start() {
    input = gameObject()->GetComponentInParent<AvatarOverallInput>();
    if (!input) {
        ReportSetup(*this, "InteractionSenderController", "no AvatarOverallInput above it");
        return;
    }
    auto it = input->inputs().find(InteractButton);
    // This stays false when Start returns early, so OnDestroy touches button_ only if a listener
    // was added.
    hasButton_ = it != input->inputs().end();
    if (hasButton_)
        button_ = it->second;
    if (!hasButton_) {
        ReportSetup(*this, "InteractionSenderController", "no input '" + InteractButton + "'");
        return;
    }
    Ref<InteractionSenderController> self(this);
    pressId_ = button_->OnPress.AddListener([self] {
        if (auto* s = self.Get())
            s->Perform();
    });
}

void InteractionSenderController::Perform() {
    if (InteractionReceiverController* r = receiver.Get())
        r->OnInteractionPerform.Invoke(this);
}

void InteractionSenderController::Update() {
    Probe();
}

void InteractionSenderController::Probe() {
    AvatarOverallInput* in = input.Get();
    Transform* origin = RayOrigin.Get();
    if (!in || !origin)
        return;
    const Vec3 from = origin->position();
    const Vec3 direction = math::Normalize(in->LookPosition - from);
    RaycastHit hit;
    bool found = false;
    // A probe starting at the point looked at has no direction and finds nothing.
    if (direction != math::Zero) {
        found = RayThickness > 0.0f
                    ? Physics::SphereCast(from, RayThickness, direction, hit, RayLength,
                                          LayerMask::AllLayers, QueryTriggerInteraction::Ignore)
                    : Physics::Raycast(from, direction, hit, RayLength, LayerMask::AllLayers,
                                       QueryTriggerInteraction::Ignore);
    }
    // A miss forgets the collider as well, so looking away and back at the same one focuses its
    // receiver again.
    if (!found || !hit.collider) {
        receiverCollider.Reset();
        SetReceiver(nullptr);
        return;
    }
    if (receiverCollider.Get() == hit.collider)
        return;
    receiverCollider = hit.collider;
    // Two colliders under one receiver lead to the same receiver, so moving between them raises
    // nothing. A collider with no receiver above it gives null and unfocuses the old one.
    SetReceiver(hit.collider->gameObject()->GetComponentInParent<InteractionReceiverController>());
}

void InteractionSenderController::OnDisable() {
    // The collider must be forgotten too: otherwise the first probe after enabling could take it
    // for unchanged and return without focusing its receiver.
    SetReceiver(nullptr);
    receiverCollider.Reset();
}

void InteractionSenderController::OnDestroy() {
    if (hasButton_)
        button_->OnPress.RemoveListener(pressId_);
}

}  // namespace sd::toolkit
