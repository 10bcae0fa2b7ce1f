#pragma once
/// RigidbodyInterpolationPhysics and ManagerSimulationPhysics: the manager runs the physics
/// itself, one step per physics step of the frame loop, and every interpolator shows its body
/// between the last two physics poses, so motion stays smooth when frames and steps do not
/// line up. Main thread only.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Math.h"

namespace sd::toolkit {

class RigidbodyInterpolationPhysics : public Behaviour {
public:
    bool InterpolatePosition = true;
    bool InterpolateRotation = false;
    /// The last two physics poses, local to the parent.
    Vec3 currentLocalPosition{0.0f};
    Vec3 previousLocalPosition{0.0f};
    Quat currentLocalRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Quat previousLocalRotation{1.0f, 0.0f, 0.0f, 0.0f};

    /// After a step: the pose the physics left becomes the current one.
    void UpdateTransform();
    /// Shows the pose at `lerp` (0 = previous, 1 = current) between the two.
    void Interpolate(float lerp);
    /// Before a step: puts the transform back at the current physics pose.
    void RevertTransform();
    /// Forgets the motion: both poses become the transform's pose now (after a jump).
    void ResetTransform();

    void Start() override;
    void OnDestroy() override;

private:
    // Local poses mean nothing across a new parent: the motion starts again from there.
    void FollowParent();
    Ref<Transform> lastParent_;
    bool registered_ = false;
};

class ManagerSimulationPhysics : public Behaviour {
public:
    /// The manager of the scene; empty when there is none.
    static inline Ref<ManagerSimulationPhysics> Instance;
    /// The interpolators it moves, in the order they registered.
    std::vector<Ref<RigidbodyInterpolationPhysics>> Interpolators;

    void Awake() override;
    void OnDestroy() override;
    void FixedUpdate() override;
    void Update() override;

    void Register(RigidbodyInterpolationPhysics& interpolator);
    void Unregister(const RigidbodyInterpolationPhysics& interpolator);

private:
    bool previousAutoSimulation_ = true;
    bool ownsStepping_ = false;
};

}  // namespace sd::toolkit
