#pragma once
/// ObjectCollisionPhysics: the base of the toolkit's contact sources. It holds the contacts
/// its object has now, each between one enter and one exit event, and announces them to the
/// event lists bound in data. Main thread only.

#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "toolkit/physics/CollisionData.h"

namespace sd::toolkit {

class ObjectCollisionPhysics : public Behaviour {
public:
    /// A contact begins (the record is filled).
    CollisionEvent OnCollisionEnterEvent;
    /// A held contact ends (its last record).
    CollisionEvent OnCollisionExitEvent;
    /// The contacts held now, in the order they began, by the other collider (empty once that
    /// collider is destroyed, until the exit is sent).
    std::vector<std::pair<Ref<Collider>, CollisionData>> Collisions;

    /// True while a contact is held.
    bool IsColliding() const { return !Collisions.empty(); }

protected:
    /// The held record of `c`, or null.
    CollisionData* Held(const Collider* c);
    /// Starts holding `c` with `data` and announces it.
    void Enter(Collider& c, const CollisionData& data);
    /// Sends the exit of held entry `index` and forgets it.
    void ExitAt(std::size_t index);
    /// Sends the exit of `c` when it is held; does nothing otherwise.
    void Exit(const Collider* c);
    /// Forgets every contact without exit events.
    void DropAll() { Collisions.clear(); }
};

}  // namespace sd::toolkit
