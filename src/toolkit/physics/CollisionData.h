#pragma once
/// CollisionData: one contact as the toolkit's physics components announce it, and the event
/// list that carries it to handlers bound in scene data. Main thread only.
///
///     // a handler any collision event list may name in data ("method": "SetHealth")
///     BindCollisionHandler(builder, "SetHealth", &CollisionHealthController::SetHealth);

#include <string>
#include <utility>

#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeBuilder.h"
#include "platform/math/Math.h"
#include "platform/physics/Collider.h"

namespace sd::toolkit {

/// One contact between this object and another collider.
struct CollisionData {
    /// Contact point, world metres.
    Vec3 Point{0.0f};
    /// From this object's position to the point, metres.
    float Distance = 0.0f;
    /// Contact normal (unit, world).
    Vec3 Normal{0.0f};
    /// The other collider; empty once it is destroyed.
    Ref<Collider> OtherCollider;
};

/// An event list with one contact.
using CollisionEvent = Event<const CollisionData&>;

/// Invokes `event` with `data`; calls bound in data to a collision handler receive `data`.
void InvokeCollision(const CollisionEvent& event, const CollisionData& data);

/// The contact of the collision event running now, or null outside one.
const CollisionData* CurrentCollision();

/// Registers `method` as a handler a collision event list may name in scene data; bound to
/// an event list of another kind it does nothing.
template <typename T>
void BindCollisionHandler(TypeBuilder<T>& builder, std::string name,
                          void (T::*method)(const CollisionData&)) {
    MethodInfo m;
    m.name = std::move(name);
    m.accepts = [](const BoundArg& a) { return std::holds_alternative<std::monostate>(a); };
    m.argument = [] { return std::string("the event's contact"); };
    m.call = [method](Object& o, const BoundArg&) {
        const CollisionData* data = CurrentCollision();
        T* t = dynamic_cast<T*>(&o);
        if (data && t)
            (t->*method)(*data);
    };
    builder.Info().methods.push_back(std::move(m));
}

}  // namespace sd::toolkit
