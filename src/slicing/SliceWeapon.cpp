/*
 * Turns a held weapon into a loose physics object, moving it out of the hand's hierarchy before
 * its body is released.
 */
#include "slicing/SliceWeapon.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "slicing/SkeletonMeshSlicer.h"

namespace sd::slicing {

void SliceWeapon::Drop() {
    GameObject* go = gameObject();
    // Without a slicer above it, or without a holder, the weapon keeps its parent, but the steps
    // below still run.
    if (auto* slicer = go->GetComponentInParent<SkeletonMeshSlicer>(true);
        slicer && slicer->cutOffParts)
        transform()->SetParent(slicer->cutOffParts.Get(), true);
    if (auto* rb = go->GetComponent<Rigidbody>()) {
        rb->constraints = RigidbodyConstraints::None;
        rb->isKinematic = false;
    }
    go->layer = std::max(0, LayerMask::NameToLayer("Default"));
    for (Collider* c : go->GetComponents<Collider>()) c->isTrigger = false;
    StopAllRoutines();
}

}  // namespace sd::slicing
