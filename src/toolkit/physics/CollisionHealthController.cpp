/*
 * Turns contacts into health changes on the controller at or above the touched collider. A hit can
 * be applied at once, through a one-entry cache of the last collider and its health, or a contact
 * can be held in a list that each physics step walks. A held contact needs an add when it begins
 * and a remove when it ends. Entries whose collider or controller is gone are dropped at the next
 * step.
 */
#include "toolkit/physics/CollisionHealthController.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "toolkit/physics/ObjectHealthController.h"

namespace sd::toolkit {

namespace {
ObjectHealthController* HealthAbove(Collider& c) {
    return c.gameObject()->GetComponentInParent<ObjectHealthController>(true);
}
}  // namespace

void CollisionHealthController::SetHealth(const CollisionData& collision) {
    Collider* c = collision.OtherCollider.Get();
    if (!c)
        return;
    // A cached controller destroyed since is looked up again.
    if (c != cachedCollider.Get() || !cachedController) {
        ObjectHealthController* found = HealthAbove(*c);
        // A failed lookup leaves the cached pair untouched, so both refs still describe the same
        // earlier collider.
        if (!found)
            return;
        cachedCollider = Ref<Collider>(c);
        cachedController = Ref<ObjectHealthController>(found);
    }
    if (ObjectHealthController* h = cachedController.Get())
        h->AddHealth(HealthDelta);
}

void CollisionHealthController::AddCollision(const CollisionData& collision) {
    Collider* c = collision.OtherCollider.Get();
    if (!c)
        return;
    // Duplicates are judged by collider, not by controller: two colliders of one object make two
    // entries, and its health then changes twice a step.
    for (const auto& [collider, controller] : healthControllers)
        if (collider.Get() == c)
            return;
    if (ObjectHealthController* found = HealthAbove(*c))
        healthControllers.emplace_back(Ref<Collider>(c), Ref<ObjectHealthController>(found));
}

void CollisionHealthController::RemoveCollision(const CollisionData& collision) {
    const Collider* c = collision.OtherCollider.Get();
    if (!c)
        return;
    std::erase_if(healthControllers, [c](const auto& e) { return e.first.Get() == c; });
}

void CollisionHealthController::FixedUpdate() {
    std::erase_if(healthControllers, [](const auto& e) { return !e.first || !e.second; });
    // Health listeners may add or remove contacts: walk what was held when the step began.
    stepScratch_.clear();
    for (const auto& [collider, controller] : healthControllers) stepScratch_.push_back(controller);
    // With `HealthDelta` -2 and a time scale of 0.5, each entry takes 1 off per step; at scale 0
    // nothing changes.
    const float delta = HealthDelta * Time::timeScale();
    for (const Ref<ObjectHealthController>& controller : stepScratch_)
        if (ObjectHealthController* h = controller.Get())
            h->AddHealth(delta);
    stepScratch_.clear();
}

}  // namespace sd::toolkit
