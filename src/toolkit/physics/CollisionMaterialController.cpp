/*
 * Looks up the event list for a touched material by name and remembers the last name, so by
 * default repeated contacts with one material run nothing. Awake has to come first, since the
 * lookup goes through the index it builds.
 */
#include "toolkit/physics/CollisionMaterialController.h"

#include "platform/physics/PhysicsMaterial.h"

namespace sd::toolkit {

void CollisionMaterialController::Awake() {
    eventMap_.clear();
    // The first entry of a name wins; a later duplicate is not indexed.
    for (std::size_t i = 0; i < MaterialEvents.size(); ++i)
        eventMap_.try_emplace(MaterialEvents[i].name, i);
}

void CollisionMaterialController::SetMaterial(const std::string& name) {
    if (!InvokeEveryCollision && name == material)
        return;
    const std::string next = name;  // `name` may be the field itself
    if (auto it = eventMap_.find(next); it != eventMap_.end() && it->second < MaterialEvents.size())
        MaterialEvents[it->second].OnCollide.Invoke();
    // Stored even when no entry matches, so coming back to a registered material counts as a
    // change.
    material = next;
}

void CollisionMaterialController::UpdateMaterial(const CollisionData& data) {
    Collider* c = data.OtherCollider.Get();
    if (!c)
        return;
    // "Ice (Instance)" has 14 characters and the suffix 11, which leaves "Ice" to look up.
    std::string name = c->material().name;
    if (name.size() >= instanceSuffix.size() &&
        std::string_view(name).substr(name.size() - instanceSuffix.size()) == instanceSuffix)
        name.resize(name.size() - instanceSuffix.size());
    SetMaterial(name);
}

}  // namespace sd::toolkit
