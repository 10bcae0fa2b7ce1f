#include "platform/physics/ConstantForce.h"

#include "platform/core/GameObject.h"
#include "platform/physics/Rigidbody.h"

namespace sd {

void ConstantForce::FixedUpdate() {
    // Without a body there is nothing to push; the force waits for one to be added.
    if (Rigidbody* body = GetComponent<Rigidbody>())
        body->AddForce(force);
}

}  // namespace sd
