#pragma once
/// CameraCollisionController: on the avatar root, the list of the avatar's own colliders that
/// the camera's casts see through. Refreshed whenever parts are attached or detached below.
/// Main thread only.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace sd {
class Collider;
}

namespace sd::toolkit {

class CameraCollisionController : public Behaviour {
public:
    /// Every collider below the avatar root, inactive ones included.
    std::vector<Ref<Collider>> avatarColliders;

    void Start() override;
    void OnChildrenChanged() override;
    void UpdateAvatarColliders();
};

}  // namespace sd::toolkit
