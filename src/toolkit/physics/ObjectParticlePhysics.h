#pragma once
/// ObjectParticlePhysics: announces every particle hit of the particle system on its object
/// as a contact (a spark that burns what it touches). Hits are not held: no exit follows.
/// Main thread only.

#include <vector>

#include "platform/core/Ref.h"
#include "platform/render/ParticleSystem.h"
#include "toolkit/physics/ObjectCollisionPhysics.h"

namespace sd::toolkit {

class ObjectParticlePhysics : public ObjectCollisionPhysics, public ParticleHitListener {
public:
    /// The particle system on this object.
    Ref<ParticleSystem> particle;
    /// Scratch: the hits of one object.
    std::vector<ParticleCollisionEvent> collisionEvents;

    void Awake() override;
    void OnParticleHit(GameObject& other) override;
};

/// Lets particle systems hit physics colliders (solid ones, on the module's layers).
void InstallParticleCollisions();

}  // namespace sd::toolkit
