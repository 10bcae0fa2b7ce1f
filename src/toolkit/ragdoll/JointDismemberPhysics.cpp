/*
 * Watches the load on a bone's joint and asks the avatar's dismemberment to cut the limb when a
 * limit is passed. The request and the answer are matched by the object's name: BreakJoint sends
 * it, and CutDone reacts when the completed event brings it back. A contact can start the same cut
 * through Dismember.
 */
#include "toolkit/ragdoll/JointDismemberPhysics.h"

#include <glm/geometric.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/physics/Joint.h"
#include "toolkit/ragdoll/CharacterRagdollPhysics.h"
#include "toolkit/ragdoll/RagdollDismembermentVisual.h"

namespace sd::toolkit {

void JointDismemberPhysics::Awake() {
    // Squared once so that FixedUpdate needs no square roots; a limit changed after Awake has no
    // effect on the check.
    sqrBreakForce = breakForce * breakForce;
    sqrBreakTorque = breakTorque * breakTorque;
    visual = Ref<RagdollDismembermentVisual>(
        gameObject()->GetComponentInParent<RagdollDismembermentVisual>(true));
    joint = Ref<Joint>(GetComponent<Joint>());
    if (RagdollDismembermentVisual* v = visual.Get())
        listener_ = v->OnDismemberCompleted.AddListener(
            [this](const std::string& fragment) { CutDone(fragment); });
}

void JointDismemberPhysics::CutDone(const std::string& fragment) {
    if (fragment != gameObject()->name)
        return;
    if (Joint* j = joint.Get())
        j->breakForce = 0.0f;  // the physics breaks it at the next step
    // Our listener goes now, so the next limb's cut never reaches this component again.
    if (RagdollDismembermentVisual* v = visual.Get())
        v->OnDismemberCompleted.RemoveListener(listener_);
    listener_ = 0;
    Object::Destroy(this);
}

void JointDismemberPhysics::OnDestroy() {
    if (RagdollDismembermentVisual* v = visual.Get(); v && listener_ != 0)
        v->OnDismemberCompleted.RemoveListener(listener_);
    // Zero means no listener is held, so one already removed by CutDone is not removed again.
    listener_ = 0;
}

void JointDismemberPhysics::FixedUpdate() {
    const Joint* j = joint.Get();
    if (!j || !visual)
        return;
    // The limits hold at full speed; in slow motion a limb takes that much more to come off.
    const float s = Time::timeScale() * Time::timeScale();
    const Vec3 force = j->currentForce();
    const Vec3 torque = j->currentTorque();
    // At time scale 0.5, s is 0.25, so with a limit of 1000 the force must exceed 2000: 0.25 *
    // 2000 * 2000 = 1000 * 1000.
    if (s * glm::dot(force, force) > sqrBreakForce || s * glm::dot(torque, torque) > sqrBreakTorque)
        BreakJoint();
}

void JointDismemberPhysics::BreakJoint() {
    if (RagdollDismembermentVisual* v = visual.Get())
        v->Dismember(gameObject()->name);
    // Stops further checks in FixedUpdate; the listener stays, so CutDone can still finish the
    // job.
    SetEnabled(false);
}

void CollisionDismembermentPhysics::Dismember(const CollisionData& data) {
    Collider* c = data.OtherCollider.Get();
    if (!c)
        return;
    auto* limb = c->gameObject()->GetComponent<JointDismemberPhysics>();
    if (!limb)
        return;
    limb->BreakJoint();
    if (auto* ragdoll = c->gameObject()->GetComponentInParent<CharacterRagdollPhysics>(true))
        ragdoll->DetachCollider(c);
}

}  // namespace sd::toolkit
