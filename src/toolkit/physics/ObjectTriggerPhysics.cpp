/*
 * Turns the trigger callbacks into contacts. An enter fills a CollisionData and passes it to
 * Enter, and an exit goes to Exit. Each fixed step then refreshes the data of the held colliders
 * in Collisions and ends the contacts of those destroyed or switched off.
 */
#include "toolkit/physics/ObjectTriggerPhysics.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Physics.h"

namespace sd::toolkit {

void ObjectTriggerPhysics::Fill(CollisionData& data, Collider& other) const {
    data.OtherCollider = Ref<Collider>(&other);
    const Vec3 origin = transform()->position();
    const Vec3 forward = transform()->forward();
    if (RaycastDistance > 0.0f) {
        RaycastHit hit;
        if (other.Raycast(Ray{origin, forward}, hit, RaycastDistance)) {
            data.Normal = hit.normal;
            data.Point = hit.point;
            data.Distance = hit.distance;
            return;
        }
    }
    // Reached when the ray is off or misses. The normal is then just the reverse of this object's
    // forward axis, not the real slope of the surface.
    data.Normal = -forward;
    data.Point = other.ClosestPoint(origin);
    data.Distance = glm::length(data.Point - origin);
}

void ObjectTriggerPhysics::OnTriggerEnter(Collider& other) {
    if (Held(&other))
        return;
    CollisionData data;
    Fill(data, other);
    Enter(other, data);
}

void ObjectTriggerPhysics::OnTriggerExit(Collider& other) {
    Exit(&other);
}

void ObjectTriggerPhysics::FixedUpdate() {
    // Gone ones are gathered first: an exit handler may end or begin other contacts.
    UnusedColliders.clear();
    for (auto& [other, data] : Collisions) {
        Collider* c = other.Get();
        if (!c || !c->isActiveAndEnabled())
            UnusedColliders.push_back(other);
        else
            Fill(data, *c);
    }
    for (const Ref<Collider>& gone : UnusedColliders) {
        // A destroyed collider's entry reads empty: the first empty entry is its own.
        for (std::size_t i = 0; i < Collisions.size(); ++i) {
            if (Collisions[i].first.Get() == gone.Get() &&
                Collisions[i].first.HandleRef() == gone.HandleRef()) {
                // The exit may change Collisions, so the search stops here and the next gone
                // collider is looked up from index 0 again.
                ExitAt(i);
                break;
            }
        }
    }
    UnusedColliders.clear();
}

}  // namespace sd::toolkit
