/*
 * Moves a free camera each LateUpdate from three named inputs of the avatar found above it at
 * start. The inputs are combined into one move vector, limited in length, turned into the chosen
 * frame and added to the position; the rotation is only read.
 */
#include "toolkit/camera/CameraMovementController.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "toolkit/input/AvatarOverallInput.h"
#include "toolkit/input/SetupError.h"

namespace sd::toolkit {

void CameraMovementController::Start() {
    input = Ref<AvatarOverallInput>(gameObject()->GetComponentInParent<AvatarOverallInput>(true));
}

void CameraMovementController::ToggleMotionType() {
    Motion = Motion == MotionType::Local ? MotionType::Global : MotionType::Local;
}

void CameraMovementController::LateUpdate() {
    AvatarOverallInput* avatar = input.Get();
    if (!avatar) {
        SetupError(*this, "CameraMovementController", "no AvatarOverallInput above it");
        return;
    }
    VirtualInputComponent* horizontal = avatar->FindInput(HorizontalDirection);
    VirtualInputComponent* rise = avatar->FindInput(RiseButton);
    VirtualInputComponent* descend = avatar->FindInput(DescendButton);
    if (!horizontal || !rise || !descend) {
        SetupError(*this, "CameraMovementController",
                   "the avatar lacks '" + HorizontalDirection + "', '" + RiseButton + "' or '" +
                       DescendButton + "'");
        return;
    }
    const Vec2 h = horizontal->Direction;
    // Rise wins when both buttons are held.
    const float v = rise->isPressed() ? 1.0f : descend->isPressed() ? -1.0f : 0.0f;
    Vec3 move{h.x, v, h.y};
    const float length = glm::length(move);
    // Only longer moves are cut down: (1, 1, 0) has length 1.41 and becomes about (0.71, 0.71, 0),
    // while a half push of 0.5 stays 0.5.
    if (length > 1.0f)
        move /= length;
    Transform* t = transform();
    Quat frame = t->rotation();
    if (Motion == MotionType::Global) {
        Vec3 flat = t->forward();
        flat.y = 0.0f;
        // Looking straight up or down leaves no level direction to face, so the world axes are
        // used instead.
        frame = glm::dot(flat, flat) > 1e-10f ? math::LookRotation(flat, math::Up) : math::Identity;
    }
    t->SetPosition(t->position() + frame * move * Speed);
}

}  // namespace sd::toolkit
