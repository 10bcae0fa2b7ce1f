/*
 * Connects particle hits to the toolkit's collision events from two sides. A segment test handed
 * to the particle system class finds the collider along a stretch of path, and a hit reported for
 * one object is expanded into its separate events, each sent as a contact. The contacts go
 * straight to the enter event and skip the base's held list, so these hits do not make
 * `IsColliding` true.
 */
#include "toolkit/physics/ObjectParticlePhysics.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Physics.h"

namespace sd::toolkit {

namespace {
bool SegmentHit(const Vec3& from, const Vec3& to, int layerMask, ParticleSegmentHit& out) {
    const Vec3 d = to - from;
    const float length = glm::length(d);
    RaycastHit hit;
    // The length is tested first, so a zero-length segment never reaches the division.
    if (length <= 0.0f || !Physics::Raycast(from, d / length, hit, length, layerMask,
                                            QueryTriggerInteraction::Ignore))
        return false;
    out.point = hit.point;
    out.normal = hit.normal;
    // Share of the segment covered: a hit 1 m along a 4 m segment gives 0.25.
    out.fraction = hit.distance / length;
    out.collider = hit.collider;
    return true;
}
}  // namespace

void InstallParticleCollisions() {
    ParticleSystem::SetCollisionQuery(&SegmentHit);
}

void ObjectParticlePhysics::Awake() {
    particle = Ref<ParticleSystem>(GetComponent<ParticleSystem>());
}

void ObjectParticlePhysics::OnParticleHit(GameObject& other) {
    const ParticleSystem* system = particle.Get();
    if (!system || !isActiveAndEnabled())
        return;
    collisionEvents.clear();
    system->CollisionEvents(other, collisionEvents);
    // Handlers may start other hits: each record is built from a copy of its event.
    for (std::size_t i = 0; i < collisionEvents.size(); ++i) {
        const ParticleCollisionEvent e = collisionEvents[i];
        // When the cast to `Collider` fails, the contact is still sent, with an empty
        // `OtherCollider`.
        CollisionData data{
            .Point = e.intersection,
            .Distance = glm::length(e.intersection - transform()->position()),
            .Normal = e.normal,
            .OtherCollider = Ref<Collider>(dynamic_cast<Collider*>(e.collider.Get()))};
        InvokeCollision(OnCollisionEnterEvent, data);
    }
}

}  // namespace sd::toolkit
