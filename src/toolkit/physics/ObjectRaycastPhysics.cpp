/*
 * Casts once per physics step and compares the result with the single contact held. The same
 * collider again only refreshes the record; another one, or a miss, ends the old contact before a
 * new one may begin. The marker is placed last, from whatever `hit` holds after the handlers ran.
 * Enabling records the position that path sweeps start from, and disabling clears the result and
 * drops the contact without an exit event.
 */
#include "toolkit/physics/ObjectRaycastPhysics.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace sd::toolkit {

void ObjectRaycastPhysics::OnEnable() {
    // Without this, the first sweep after enabling would start from a stale position and could hit
    // things the object never crossed while enabled.
    LastPosition = transform()->position();
}

void ObjectRaycastPhysics::OnDisable() {
    if (Transform* shot = HitShot.Get())
        shot->gameObject()->SetActive(false);
    hit = RaycastHit{};
    DropAll();
}

void ObjectRaycastPhysics::FixedUpdate() {
    const Vec3 position = transform()->position();
    Vec3 origin = position;
    Vec3 direction = transform()->forward();
    float length = MaxDistance;
    if (Mode == CastMode::TrackDeltaPosition) {
        origin = LastPosition;
        const Vec3 moved = position - LastPosition;
        length = glm::length(moved);
        // Standing still sweeps nothing: a zero-length cast misses.
        direction = length > 1e-5f ? moved / length : Vec3(0.0f);
    }
    hit = RaycastHit{};
    bool found = false;
    if (length > 0.0f && glm::dot(direction, direction) > 0.0f) {
        found = Thickness > 0.0f
                    ? Physics::SphereCast(origin, Thickness, direction, hit, length, Mask,
                                          TriggerOption)
                    : Physics::Raycast(origin, direction, hit, length, Mask, TriggerOption);
    }
    // Clears anything a missed cast left behind, so `Distance()` falls back to `MaxDistance`.
    if (!found)
        hit = RaycastHit{};

    if (found && Held(hit.collider)) {
        CollisionData& data = *Held(hit.collider);
        data.Distance = hit.distance;
        data.Normal = hit.normal;
        data.OtherCollider = Ref<Collider>(hit.collider);
        data.Point = hit.point;
    } else {
        // The old contact ends before the new one begins; at most one is held.
        const RaycastHit now = hit;
        if (!Collisions.empty())
            ExitAt(0);
        // The exit handlers have just run and may have disabled this component, which resets
        // `hit`. So the state is checked again and the new record is built from the copy.
        if (found && now.collider && isActiveAndEnabled() && Collisions.empty()) {
            CollisionData data{.Point = now.point,
                               .Distance = now.distance,
                               .Normal = now.normal,
                               .OtherCollider = Ref<Collider>(now.collider)};
            Enter(*now.collider, data);
        }
    }
    LastPosition = position;
    PlaceHitShot();
}

void ObjectRaycastPhysics::PlaceHitShot() {
    Transform* shot = HitShot.Get();
    if (!shot)
        return;
    if (!hit.collider) {
        shot->gameObject()->SetActive(false);
        return;
    }
    shot->gameObject()->SetActive(true);
    shot->SetPosition(hit.point);
    // For `Reflect`, a forward of (0, -1, 0) on a floor with normal (0, 1, 0) makes the marker
    // face (0, 1, 0).
    const Vec3 forward = transform()->forward();
    Vec3 facing = forward;
    if (DirectionMode == HitDirectionMode::AlongsideNormal)
        facing = hit.normal;
    else if (DirectionMode == HitDirectionMode::Reflect)
        facing = glm::reflect(forward, hit.normal);
    // A zero vector cannot be normalised; the marker then keeps the rotation it had.
    if (glm::dot(facing, facing) > 1e-10f)
        shot->SetForward(glm::normalize(facing));
}

}  // namespace sd::toolkit
