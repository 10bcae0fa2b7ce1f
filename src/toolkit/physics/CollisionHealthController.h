#pragma once
/// CollisionHealthController: damage (or healing) from contacts. `SetHealth` applies
/// `HealthDelta` once per contact; `AddCollision`/`RemoveCollision` hold a contact and apply
/// `HealthDelta` (scaled by the game's time scale) every physics step while it lasts. Bind
/// them to a contact source's event lists. Main thread only.

#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "toolkit/physics/CollisionData.h"

namespace sd::toolkit {

class ObjectHealthController;

class CollisionHealthController : public Behaviour {
public:
    /// Health added per hit or per step; negative for damage.
    float HealthDelta = 0.0f;
    /// The last pair `SetHealth` found.
    Ref<ObjectHealthController> cachedController;
    Ref<Collider> cachedCollider;
    /// The held contacts and the health they wear down.
    std::vector<std::pair<Ref<Collider>, Ref<ObjectHealthController>>> healthControllers;

    /// Adds `HealthDelta` once to the health at or above the contact's collider.
    void SetHealth(const CollisionData& collision);
    /// Holds the contact (once) when a health controller is at or above its collider.
    void AddCollision(const CollisionData& collision);
    /// Lets the contact go.
    void RemoveCollision(const CollisionData& collision);

    void FixedUpdate() override;

private:
    std::vector<Ref<ObjectHealthController>> stepScratch_;
};

}  // namespace sd::toolkit
