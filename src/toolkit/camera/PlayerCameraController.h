#pragma once
/// PlayerCameraController: binds the player's camera rig to the outermost avatar it is placed
/// under, builds that avatar's on-screen layout and carries the view mode across. It rebinds
/// whenever the rig (or an object above it) is re-parented. Main thread only.

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace sd {
class GameObject;
class Transform;
}  // namespace sd

namespace sd::toolkit {

class AvatarOverallInput;
class CameraViewController;

class PlayerCameraController : public Behaviour {
public:
    /// The avatar now controlled (none while the rig is under no avatar).
    Ref<AvatarOverallInput> ControllableAvatar;
    /// Where an avatar's layout is built.
    Ref<Transform> AvatarLayoutParent;
    /// The player's number, read by input configuration.
    std::int32_t PlayerIndex = 0;
    /// The layout built for the current avatar.
    Ref<GameObject> lastAvatarLayout;
    /// The view controller on the same object.
    Ref<CameraViewController> camController;

    void Awake() override;
    void OnParentChanged() override;
    /// Rebinds to the outermost avatar above the rig; nothing when it is already bound.
    void UpdateControllableAvatar();

private:
    bool bound_ = false;  // UpdateControllableAvatar has run once
};

}  // namespace sd::toolkit
