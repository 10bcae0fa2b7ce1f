/*
 * Translates solid collision callbacks into the held contacts of the base class: enter starts a
 * record and announces it, stay refreshes that record without an event, and exit announces it as
 * last refreshed.
 */
#include "toolkit/physics/ObjectColliderPhysics.h"

#include "platform/core/Transform.h"
#include "platform/physics/Collision.h"

namespace sd::toolkit {

void ObjectColliderPhysics::Fill(CollisionData& data, const Collision& collision) const {
    data.OtherCollider = Ref<Collider>(collision.collider);
    // Without contact points a held record keeps its earlier point, normal and distance; a new one
    // keeps its zeros.
    if (collision.contacts.empty())
        return;
    const ContactPoint& first = collision.contacts.front();
    data.Normal = first.normal;
    data.Point = first.point;
    data.Distance = glm::length(first.point - transform()->position());
}

void ObjectColliderPhysics::OnCollisionEnter(const Collision& collision) {
    if (!collision.collider || Held(collision.collider))
        return;
    CollisionData data;
    Fill(data, collision);
    Enter(*collision.collider, data);
}

void ObjectColliderPhysics::OnCollisionStay(const Collision& collision) {
    if (CollisionData* data = Held(collision.collider))
        Fill(*data, collision);
}

void ObjectColliderPhysics::OnCollisionExit(const Collision& collision) {
    Exit(collision.collider);
}

}  // namespace sd::toolkit
