#pragma once
/// CamMover: a free-flying camera for looking round a level while developing it. W/S, A/D and
/// Q/E fly along the camera's own axes (left Shift five times faster); holding the right mouse
/// button turns it with the mouse. The amounts are per frame, as a developer's tool wants.
/// Main thread only.

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace sd::combat {

class CamMover : public Behaviour {
public:
    float TurnSpeed = 4.0f;
    float MoveSpeed = 4.0f;
    float yaw = 0.0f;
    float pitch = 0.0f;
    /// The Euler angles the turning starts from, recorded before the first frame.
    Vec3 camStartRot{0.0f};

    void Start() override;
    void Update() override;
};

}  // namespace sd::combat
