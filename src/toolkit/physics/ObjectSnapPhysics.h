#pragma once
/// ObjectSnapPhysics: a surface that carries what lands on it (a lift): `Attach` hangs the
/// outermost body of a contact under this object, `Detach` lets it go again. Bind both to a
/// contact source's event lists. Main thread only.

#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "toolkit/physics/CollisionData.h"

namespace sd::toolkit {

class ObjectSnapPhysics : public Behaviour {
public:
    /// Each attached collider and the transform carried for it.
    std::vector<std::pair<Ref<Collider>, Ref<Transform>>> children;

    /// Carries the outermost body at or above the contact's collider; nothing for a collider
    /// already attached, one without a body, or a body that is this object or holds it.
    void Attach(const CollisionData& data);
    /// Lets the transform carried for the contact's collider go to this object's parent.
    void Detach(const CollisionData& data);
};

}  // namespace sd::toolkit
