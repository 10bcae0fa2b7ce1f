/*
 * Reparents bodies so that they move with this object, and keeps an entry for each attached
 * collider to know what to let go. Detaching finds the entry by collider and uses the transform
 * chosen when it was attached, rather than walking the hierarchy again.
 */
#include "toolkit/physics/ObjectSnapPhysics.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Rigidbody.h"

namespace sd::toolkit {

void ObjectSnapPhysics::Attach(const CollisionData& data) {
    Collider* c = data.OtherCollider.Get();
    if (!c)
        return;
    std::erase_if(children, [](const auto& e) { return !e.first; });
    for (auto& [collider, carried] : children)
        if (collider.Get() == c)
            return;
    Transform* outermost = nullptr;
    // The walk goes on to the root instead of stopping at the first body: with bodies on both a
    // wheel and its car, the car is carried.
    for (Transform* t = c->transform(); t; t = t->parent())
        if (t->gameObject()->GetComponent<Rigidbody>())
            outermost = t;
    // Hanging this object (or one holding it) under itself would loop the tree.
    if (!outermost || transform()->IsChildOf(outermost))
        return;
    children.emplace_back(Ref<Collider>(c), Ref<Transform>(outermost));
    outermost->SetParent(transform(), true);
}

void ObjectSnapPhysics::Detach(const CollisionData& data) {
    const Collider* c = data.OtherCollider.Get();
    if (!c)
        return;
    for (auto it = children.begin(); it != children.end(); ++it) {
        if (it->first.Get() != c)
            continue;
        // Copied before the erase, which invalidates `it`.
        Ref<Transform> carried = it->second;
        children.erase(it);
        // A transform that was given another parent in the meantime is left where it is.
        if (Transform* t = carried.Get(); t && t->parent() == transform())
            t->SetParent(transform()->parent(), true);
        return;
    }
}

}  // namespace sd::toolkit
