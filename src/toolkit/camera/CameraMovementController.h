#pragma once
/// CameraMovementController: a free-flying camera moved by three of its avatar's inputs (a
/// direction for the ground plane, rise and descend buttons), a fixed distance per frame.
/// Main thread only.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace sd::toolkit {

class AvatarOverallInput;

class CameraMovementController : public Behaviour {
public:
    enum class MotionType { Local = 0, Global = 1 };

    std::string HorizontalDirection = "CameraHorizontal";
    std::string RiseButton = "CameraRise";
    std::string DescendButton = "CameraDescend";
    /// Found among the parents at start.
    Ref<AvatarOverallInput> input;
    /// Local: along the object's own axes; Global: yaw only, level with the ground.
    MotionType Motion = MotionType::Local;
    /// Distance per frame, metres (not scaled by the frame time).
    float Speed = 0.1f;

    void Start() override;
    void LateUpdate() override;
    void ToggleMotionType();
};

}  // namespace sd::toolkit
