#pragma once
/// InputPostprocessController: once per physics step, lets its hub pick the device in use and
/// copies that device's input onto the controlled avatar's input of the same name. One per
/// avatar input name on the player's camera rig. Main thread only.

#include <string>

#include "platform/core/Ref.h"
#include "toolkit/input/InputHubController.h"

namespace sd::toolkit {

class AvatarOverallInput;
class PlayerCameraController;

class InputPostprocessController : public Behaviour {
public:
    /// The avatar input this post-processor drives.
    std::string AvatarInputName;
    /// Limit directions to length 1 and axes to -1..1.
    bool NormalizeMagnitude = true;
    /// Found at creation: the rig among the parents and the hub on the same object.
    Ref<PlayerCameraController> playerCamera;
    Ref<InputHubController> hub;

    /// The avatar the rig controls, or null.
    AvatarOverallInput* input() const;

    void Awake() override;
    void FixedUpdate() override;
    /// One step: the hub's Process, then the copy (FixedUpdate calls it).
    void Step();
};

}  // namespace sd::toolkit
