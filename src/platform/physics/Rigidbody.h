#pragma once
/// Rigidbody: puts an object under physics. A dynamic body is moved by gravity, forces and
/// contacts and writes its pose back to the transform after every physics step; a kinematic
/// body follows its transform (or an ancestor's movement) and pushes dynamic bodies out of
/// its way. Moving the transform of any body moves the body. The colliders on this object
/// and on descendants without a body of their own make up its shape.
///
///     auto* rb = go->AddComponent<Rigidbody>();
///     rb->mass = 70.0f;                        // kilograms
///     rb->SetVelocity({0, 0, 3});              // metres per second, wakes the body
///
/// The settings below are plain fields (so data and copies carry them); a change takes
/// effect at the next physics step or query. Main thread only.
#include <limits>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace sd {

class Collider;
namespace detail {
struct BodyState;
}

/// Axes a body may not move or turn along (world axes); combine with |.
enum class RigidbodyConstraints : int {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};
inline RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
inline bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<int>(set) & static_cast<int>(flag)) == static_cast<int>(flag);
}

/// How hard the engine tries not to let a fast body pass through others.
enum class CollisionDetectionMode : int {
    /// Overlap tests at each step only.
    Discrete = 0,
    /// Swept tests against static colliders.
    Continuous = 1,
    /// Swept tests against everything.
    ContinuousDynamic = 2,
};

/// How AddForce treats its vector.
enum class ForceMode : int {
    /// Newtons, applied over the step.
    Force = 0,
    /// N*s, applied at once (an instant change of momentum: light parts fly faster).
    Impulse = 1,
    /// m/s, applied at once whatever the mass.
    VelocityChange = 2,
    /// m/s^2, applied over the step whatever the mass.
    Acceleration = 5,
};

class Rigidbody : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    /// Kilograms; must be above 0 (a bad value is replaced by 1 with a warning).
    float mass = 1.0f;
    /// Linear air drag per second (0 = none).
    float drag = 0.0f;
    /// Angular drag per second.
    float angularDrag = 0.05f;
    /// Whether gravity pulls this body.
    bool useGravity = true;
    /// A kinematic body follows its transform and is not moved by forces or contacts.
    bool isKinematic = false;
    /// Frozen axes.
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    /// Swept collision detection for fast bodies.
    CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;

    /// Linear velocity, metres per second.
    Vec3 velocity() const;
    /// Sets the linear velocity and wakes the body.
    void SetVelocity(const Vec3& v);
    /// Angular velocity, radians per second (world axes).
    Vec3 angularVelocity() const;
    /// Sets the angular velocity and wakes the body.
    void SetAngularVelocity(const Vec3& w);
    /// The body's position in the world (the object's position), metres.
    Vec3 position() const;
    /// World position of the centre of mass, metres.
    Vec3 worldCenterOfMass() const;
    /// Adds a force or impulse at the centre of mass (see ForceMode); wakes the body.
    /// Ignored by kinematic bodies.
    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    /// Adds a torque (N*m) or angular impulse (N*m*s); wakes the body.
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    /// Puts the body to sleep until something touches or wakes it.
    void Sleep();
    /// Wakes a sleeping body.
    void WakeUp();
    /// True while the body sleeps.
    bool IsSleeping() const;
    /// The colliders that make up this body's shape (solid and trigger), borrowed until the
    /// next physics step.
    std::vector<Collider*> GetColliders() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    /// Physics world bookkeeping; not for game code.
    detail::BodyState& State() const { return *state_; }

private:
    std::unique_ptr<detail::BodyState> state_;
};

}  // namespace sd
