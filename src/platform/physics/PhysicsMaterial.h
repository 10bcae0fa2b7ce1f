#pragma once
/// PhysicsMaterial: how a collider's surface grips and bounces. A shared data asset
/// ({"type": "PhysicsMaterial", "fields": {...}}); colliders hold it by path. When two
/// surfaces touch, the contact uses the average of their frictions and of their bounciness.
/// Main thread only.
#include <string>

#include "platform/core/Object.h"

namespace sd {

class PhysicsMaterial final : public Object {
public:
    /// Friction while sliding (0 = ice, 1 = rubber); unitless.
    float dynamicFriction = 0.6f;
    /// Friction at rest; unitless. Bullet has one friction, so the larger of the two is used.
    float staticFriction = 0.6f;
    /// How much of the speed into the surface comes back out (0 = none, 1 = all); unitless.
    float bounciness = 0.0f;
};

}  // namespace sd
