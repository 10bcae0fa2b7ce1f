#pragma once
/// ConstantForce: pushes the body on the same object with a fixed force every physics step
/// (a drone's lift, a ship's own gravity). Main thread only.

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace sd {

class ConstantForce : public Behaviour {
public:
    /// World-axes force, newtons, applied each step.
    Vec3 force{0.0f};

    void FixedUpdate() override;
};

}  // namespace sd
