/*
 * Turns held keys and mouse movement into camera motion once per frame, with no easing. Start must
 * run before the first turn: the angles are rebuilt from the recorded ones plus the running yaw
 * and pitch, not read back from the transform.
 */
#include "combat/CamMover.h"

#include "platform/core/Transform.h"
#include "platform/input/Input.h"

namespace sd::combat {

void CamMover::Start() {
    camStartRot = transform()->eulerAngles();
}

void CamMover::Update() {
    struct Key {
        KeyCode key;
        Vec3 direction;
    };
    static constexpr Key keys[] = {
        {KeyCode::W, {0, 0, 1}}, {KeyCode::S, {0, 0, -1}}, {KeyCode::A, {-1, 0, 0}},
        {KeyCode::D, {1, 0, 0}}, {KeyCode::Q, {0, -1, 0}}, {KeyCode::E, {0, 1, 0}},
    };
    Vec3 m(0.0f);
    for (const Key& k : keys)
        if (Input::GetKey(k.key))
            m += MoveSpeed * k.direction;
    // Scales the summed keys, so W with Shift gives a move of 4 * 5 = 20 at the default speed.
    if (Input::GetKey(KeyCode::LeftShift))
        m *= 5.0f;
    Transform* t = transform();
    if (m != Vec3(0.0f))
        t->Translate(t->TransformDirection(m));
    if (Input::GetMouseButton(1)) {
        yaw += Input::GetAxis("Mouse X");
        pitch -= Input::GetAxis("Mouse Y");
        t->SetEulerAngles(Vec3(camStartRot.x + pitch * TurnSpeed, camStartRot.y + yaw * TurnSpeed,
                               camStartRot.z));
    }
}

}  // namespace sd::combat
