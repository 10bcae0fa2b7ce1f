#pragma once
/// ObjectTriggerPhysics: announces the colliders inside its object's trigger volumes as
/// contacts. A held collider that is destroyed or switched off ends its contact at the next
/// physics step if the physics layer has not ended it first; either way it exits once.
/// Main thread only.

#include <vector>

#include "toolkit/physics/ObjectCollisionPhysics.h"

namespace sd::toolkit {

class ObjectTriggerPhysics : public ObjectCollisionPhysics {
public:
    /// Length of the precise contact ray along this object's forward axis, metres; 0 uses
    /// the nearest point of the other collider instead.
    float RaycastDistance = 0.0f;
    /// Scratch: the held colliders found gone at this step.
    std::vector<Ref<Collider>> UnusedColliders;

    void FixedUpdate() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

private:
    void Fill(CollisionData& data, Collider& other) const;
};

}  // namespace sd::toolkit
