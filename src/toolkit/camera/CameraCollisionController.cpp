#include "toolkit/camera/CameraCollisionController.h"

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

namespace sd::toolkit {

void CameraCollisionController::Start() {
    UpdateAvatarColliders();
}

void CameraCollisionController::OnChildrenChanged() {
    // A part attached below is the avatar's own and the camera sees through it; a part that
    // came off is scenery again.
    UpdateAvatarColliders();
}

void CameraCollisionController::UpdateAvatarColliders() {
    avatarColliders.clear();
    for (Collider* c : gameObject()->GetComponentsInChildren<Collider>(true))
        avatarColliders.emplace_back(c);
}

}  // namespace sd::toolkit
