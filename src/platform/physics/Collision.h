#pragma once
/// What a collision event tells a component: the other collider and its body, where the two
/// touch and how fast they met. Borrowed for the duration of the call. Main thread only.
#include <vector>

#include "platform/math/Math.h"

namespace sd {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

/// One point where two colliders touch, seen from the receiving side.
struct ContactPoint {
    /// World position of the contact, metres.
    Vec3 point{0.0f};
    /// Unit normal pointing from the other collider toward this one.
    Vec3 normal{0.0f};
    /// Distance between the surfaces, metres (negative while they overlap).
    float separation = 0.0f;
    /// The receiver's collider (borrowed for the call).
    Collider* thisCollider = nullptr;
    /// The other side's collider (borrowed for the call).
    Collider* otherCollider = nullptr;
};

/// A collision between two solid colliders, as told to one side of the pair.
struct Collision {
    /// The other collider (borrowed for the call).
    Collider* collider = nullptr;
    /// The other collider's body, or null for a static collider (borrowed for the call).
    Rigidbody* rigidbody = nullptr;
    /// The other collider's object and transform (borrowed for the call).
    GameObject* gameObject = nullptr;
    Transform* transform = nullptr;
    /// The receiver's own collider (borrowed for the call).
    Collider* thisCollider = nullptr;
    /// The other body's velocity minus this body's, at the contact, before the solver
    /// resolved it; metres per second.
    Vec3 relativeVelocity{0.0f};
    /// Total impulse the solver applied to separate the pair this step, N*s, along the normal
    /// toward this side.
    Vec3 impulse{0.0f};
    /// The contact points (empty on exit).
    std::vector<ContactPoint> contacts;

    /// Number of contact points.
    int contactCount() const { return static_cast<int>(contacts.size()); }
    /// Contact i (0 <= i < contactCount()).
    const ContactPoint& GetContact(int i) const { return contacts[static_cast<std::size_t>(i)]; }
};

}  // namespace sd
