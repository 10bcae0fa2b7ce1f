#pragma once
/// JointDismemberPhysics: on a ragdoll bone with a joint, asks the avatar's dismemberment to
/// cut this limb off when the joint is pulled or twisted past its limits, and breaks the joint
/// once the cut is done. CollisionDismembermentPhysics does the same for whatever a contact
/// source hits (a spark that shoots a limb off). Main thread only.

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "toolkit/physics/CollisionData.h"

namespace sd {
class Joint;
}

namespace sd::toolkit {

class RagdollDismembermentVisual;

class JointDismemberPhysics : public Behaviour {
public:
    /// Force above which the limb comes off, newtons (at time scale 1).
    float breakForce = 1000.0f;
    /// Torque above which the limb comes off, newton metres.
    float breakTorque = 1000.0f;
    /// The avatar's dismemberment, found at or above this bone.
    Ref<RagdollDismembermentVisual> visual;
    /// The joint on this bone.
    Ref<Joint> joint;
    /// Squares of the two limits, made at creation.
    float sqrBreakForce = 0.0f;
    float sqrBreakTorque = 0.0f;

    /// Asks for this limb's cut (once: the component switches itself off).
    void BreakJoint();

    void Awake() override;
    void OnDestroy() override;
    void FixedUpdate() override;

private:
    void CutDone(const std::string& fragment);
    ListenerId listener_ = 0;
};

class CollisionDismembermentPhysics : public Behaviour {
public:
    /// Cuts off the limb of the contact's collider, if it is one, and frees its bones.
    void Dismember(const CollisionData& data);
};

}  // namespace sd::toolkit
