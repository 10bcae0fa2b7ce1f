#pragma once
/// ObjectRaycastPhysics: casts a ray (or a sphere) every physics step and holds the one
/// collider it hits as a contact, optionally marking the hit with an object. Main thread only.

#include "platform/physics/Physics.h"
#include "toolkit/physics/ObjectCollisionPhysics.h"

namespace sd::toolkit {

/// Where the cast goes.
enum class CastMode : int {
    /// From this object along its forward axis, `MaxDistance` long.
    Default = 0,
    /// Along the way this object moved since the last step (a shot that sweeps its path).
    TrackDeltaPosition = 1,
};

/// Which way the hit marker faces.
enum class HitDirectionMode : int {
    SameAsTransform = 0,
    AlongsideNormal = 1,
    Reflect = 2,
};

class ObjectRaycastPhysics : public ObjectCollisionPhysics {
public:
    /// Layers the cast hits.
    int Mask = LayerMask::AllLayers;
    /// Whether trigger volumes are hit.
    QueryTriggerInteraction TriggerOption = QueryTriggerInteraction::UseGlobal;
    /// Above 0: the radius of a cast sphere, metres; 0 casts a ray.
    float Thickness = 0.0f;
    /// Length of a `Default` cast, metres.
    float MaxDistance = 50.0f;
    CastMode Mode = CastMode::Default;
    /// Marker put at the hit (deactivated while nothing is hit); may be empty.
    Ref<Transform> HitShot;
    HitDirectionMode DirectionMode = HitDirectionMode::SameAsTransform;
    /// This object's position at the last step, world metres.
    Vec3 LastPosition{0.0f};
    /// The last cast's result (collider null when nothing was hit).
    RaycastHit hit;

    /// The hit distance when something is hit, else `MaxDistance`; metres.
    float Distance() const { return hit.collider ? hit.distance : MaxDistance; }

    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;

private:
    void PlaceHitShot();
};

}  // namespace sd::toolkit
