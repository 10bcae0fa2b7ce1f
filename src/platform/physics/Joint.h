#pragma once
/// Joint: ties the Rigidbody on its own object to `connectedBody` (or to the world when that
/// is empty). Anchor and axes are in this object's local space; the connected side's anchor
/// is taken from where the two bodies are when the joint is built, so the pose at that moment
/// is the rest pose. Changing `connectedBody` (or the anchor or axes) rebuilds the joint at
/// the next physics step. When the force or torque the joint needs exceeds its break limit,
/// it breaks: it leaves the simulation, tells every JointBreakListener on its object and
/// destroys itself at the end of the frame. Main thread only.
#include <limits>
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Math.h"

namespace sd {

class Rigidbody;
class Joint;
namespace detail {
struct JointState;
}

/// Implemented by components that want to hear when a joint on their object breaks.
class JointBreakListener {
public:
    virtual ~JointBreakListener() = default;
    /// The joint broke under `force` newtons (or its torque limit); it is destroyed at the end
    /// of the frame.
    virtual void OnJointBreak(Joint& joint, float force) = 0;
};

class Joint : public Component {
public:
    Joint();
    ~Joint() override;

    /// The other body; empty ties the joint to the world.
    Ref<Rigidbody> connectedBody;
    /// Pivot point, local metres of this object.
    Vec3 anchor{0.0f};
    /// Main axis (hinge axis, twist axis), local to this object.
    Vec3 axis{1.0f, 0.0f, 0.0f};
    /// Force in newtons above which the joint breaks; 0 breaks it at the next step.
    float breakForce = std::numeric_limits<float>::infinity();
    /// Torque in N*m above which the joint breaks.
    float breakTorque = std::numeric_limits<float>::infinity();
    /// Whether the two bodies still collide with each other.
    bool enableCollision = false;

    /// Sets `connectedBody` (null for the world); the joint is rebuilt at the next step, unless
    /// it already holds that body, which changes nothing.
    void SetConnectedBody(Rigidbody* body);
    /// Force the joint applied to this body in the last step, newtons.
    Vec3 currentForce() const;
    /// Torque the joint applied to this body in the last step, N*m.
    Vec3 currentTorque() const;
    /// True once the joint has broken.
    bool IsBroken() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    /// Physics world bookkeeping; not for game code.
    detail::JointState& State() const { return *state_; }

private:
    std::unique_ptr<detail::JointState> state_;
};

/// A ragdoll joint: twists about `axis` between two limits and swings about `swingAxis` and
/// about the third axis within symmetric limits. Angles in degrees.
class CharacterJoint : public Joint {
public:
    /// Second axis, local to this object (made perpendicular to `axis`).
    Vec3 swingAxis{0.0f, 1.0f, 0.0f};
    /// Twist limits about `axis`, degrees (low <= 0 <= high).
    float lowTwistLimit = -20.0f;
    float highTwistLimit = 70.0f;
    /// Swing limit about `swingAxis`, degrees (0..89).
    float swing1Limit = 40.0f;
    /// Swing limit about the third axis, degrees (0..180).
    float swing2Limit = 40.0f;
};

/// Holds the two bodies in their relative pose.
class FixedJoint : public Joint {};

/// Lets the bodies turn about `axis` only, optionally between two angles.
class HingeJoint : public Joint {
public:
    /// Whether minLimit and maxLimit apply.
    bool useLimits = false;
    /// Angle range about `axis`, degrees.
    float minLimit = -45.0f;
    float maxLimit = 45.0f;
};

}  // namespace sd
