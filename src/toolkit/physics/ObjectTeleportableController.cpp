/*
 * Moves an object to a remembered or chosen pose and then tells listeners. Awake records the start
 * pose, trigger entries remember the last destination touched, and the mode decides which is used.
 * The start pose is loaded first and overwritten only when a target is found, so an empty list, an
 * empty slot or a destination that is gone falls back to it.
 */
#include "toolkit/physics/ObjectTeleportableController.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "toolkit/physics/RigidbodyInterpolationPhysics.h"

namespace sd::toolkit {

void ObjectTeleportableController::Awake() {
    InitialPosition = transform()->position();
    InitialRotation = transform()->rotation();
}

void ObjectTeleportableController::OnTriggerEnter(Collider& other) {
    // Other triggers leave the remembered destination in place.
    if (other.gameObject()->GetComponent<ObjectTeleportController>())
        activeTeleport = Ref<Transform>(other.transform());
}

void ObjectTeleportableController::Teleport() {
    Vec3 position = InitialPosition;
    Quat rotation = InitialRotation;
    if (Mode == TeleportMode::Random && !Teleports.empty()) {
        // The game's seeded generator, so a seeded run jumps the same way again.
        const int pick = sd::Random::Range(0, static_cast<int>(Teleports.size()));
        if (Transform* t = Teleports[static_cast<std::size_t>(pick)].Get()) {
            position = t->position();
            rotation = t->rotation();
        }
    } else if (Mode == TeleportMode::ActiveTeleport) {
        if (Transform* t = activeTeleport.Get()) {
            position = t->position();
            rotation = t->rotation();
        }
    }
    transform()->SetPositionAndRotation(position, rotation);
    // Called after the move, so that the reset happens with the new pose already set.
    if (auto* interpolation = GetComponent<RigidbodyInterpolationPhysics>())
        interpolation->ResetTransform();
    OnTeleport.Invoke();
}

}  // namespace sd::toolkit
