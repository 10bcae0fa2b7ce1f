#include "toolkit/physics/CollisionData.h"

namespace sd::toolkit {

namespace {
// The contact of the innermost collision event running; handlers bound in data read it.
const CollisionData* gCurrent = nullptr;
}  // namespace

void InvokeCollision(const CollisionEvent& event, const CollisionData& data) {
    // A handler may announce a contact of its own: the outer one comes back after it.
    const CollisionData* outer = gCurrent;
    gCurrent = &data;
    event.Invoke(data);
    gCurrent = outer;
}

const CollisionData* CurrentCollision() {
    return gCurrent;
}

}  // namespace sd::toolkit
