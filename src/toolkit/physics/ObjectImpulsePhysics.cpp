/*
 * Sets the velocity of a body entering the trigger, replacing what it had: `Direction` (0, 2, 0)
 * with `Power` 10 gives 10 m/s along this object's local up.
 */
#include "toolkit/physics/ObjectImpulsePhysics.h"

#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace sd::toolkit {

void ObjectImpulsePhysics::OnTriggerEnter(Collider& other) {
    Rigidbody* body = other.attachedRigidbody();
    if (!body || glm::dot(Direction, Direction) <= 1e-10f)
        return;
    body->SetVelocity(transform()->TransformDirection(glm::normalize(Direction)) * Power);
}

}  // namespace sd::toolkit
