#include "toolkit/physics/ObjectCollisionPhysics.h"

namespace sd::toolkit {

CollisionData* ObjectCollisionPhysics::Held(const Collider* c) {
    if (!c)
        return nullptr;
    for (auto& [other, data] : Collisions)
        if (other.Get() == c)
            return &data;
    return nullptr;
}

void ObjectCollisionPhysics::Enter(Collider& c, const CollisionData& data) {
    Collisions.emplace_back(Ref<Collider>(&c), data);
    // Handlers get a copy: one that adds or ends contacts moves the held records.
    CollisionData announced = data;
    InvokeCollision(OnCollisionEnterEvent, announced);
}

void ObjectCollisionPhysics::ExitAt(std::size_t index) {
    if (index >= Collisions.size())
        return;
    // Forgotten before the event runs, so a handler that asks sees the contact over and an
    // exit from inside the handler finds nothing to send twice.
    CollisionData last = Collisions[index].second;
    Collisions.erase(Collisions.begin() + static_cast<std::ptrdiff_t>(index));
    InvokeCollision(OnCollisionExitEvent, last);
}

void ObjectCollisionPhysics::Exit(const Collider* c) {
    if (!c)
        return;
    for (std::size_t i = 0; i < Collisions.size(); ++i) {
        if (Collisions[i].first.Get() == c) {
            ExitAt(i);
            return;
        }
    }
}

}  // namespace sd::toolkit
