#pragma once
/// ObjectImpulsePhysics: a pad that launches every body entering its trigger volume.
/// Main thread only.

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace sd::toolkit {

class ObjectImpulsePhysics : public Behaviour {
public:
    /// Launch direction in this object's local axes (normalised when used).
    Vec3 Direction{0.0f, 1.0f, 0.0f};
    /// Launch speed, metres per second.
    float Power = 0.0f;

    void OnTriggerEnter(Collider& other) override;
};

}  // namespace sd::toolkit
