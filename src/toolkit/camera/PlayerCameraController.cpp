/*
 * Ties the camera rig to an avatar in one pass, run from Awake and again when the parent changes.
 * UpdateControllableAvatar swaps the on-screen layout, hands the old avatar's view mode to the new
 * one, points CameraViewController at the new avatar's colliders and force, and last moves the
 * player flag and ControllableAvatar across.
 */
#include "toolkit/camera/PlayerCameraController.h"

#include "platform/core/GameObject.h"
#include "platform/core/Instantiate.h"
#include "platform/core/Transform.h"
#include "platform/physics/ConstantForce.h"
#include "toolkit/camera/CameraCollisionController.h"
#include "toolkit/camera/CameraViewConfiguration.h"
#include "toolkit/camera/CameraViewController.h"
#include "toolkit/input/AvatarOverallInput.h"

namespace sd::toolkit {
namespace {

// The walk goes on to the top instead of stopping at the first match, so a rig on a pilot seated
// in a rover gets the rover when both are avatars. It starts at the parent, so the rig's own
// object does not count.
AvatarOverallInput* OutermostAvatarAbove(Transform* t) {
    AvatarOverallInput* found = nullptr;
    for (Transform* p = t ? t->parent() : nullptr; p; p = p->parent())
        if (auto* a = p->gameObject()->GetComponent<AvatarOverallInput>())
            found = a;
    return found;
}

CameraViewConfiguration* ConfigurationOf(AvatarOverallInput* avatar) {
    return avatar ? avatar->gameObject()->GetComponent<CameraViewConfiguration>() : nullptr;
}

}  // namespace

void PlayerCameraController::Awake() {
    camController = Ref<CameraViewController>(GetComponent<CameraViewController>());
    UpdateControllableAvatar();
}

void PlayerCameraController::OnParentChanged() {
    UpdateControllableAvatar();
}

void PlayerCameraController::UpdateControllableAvatar() {
    AvatarOverallInput* next = OutermostAvatarAbove(transform());
    AvatarOverallInput* previous = ControllableAvatar.Get();
    // Without bound_, a first run under no avatar would compare null with null and skip the setup.
    if (bound_ && next == previous)
        return;
    bound_ = true;
    Ref<AvatarOverallInput> nextRef(next);
    Ref<AvatarOverallInput> previousRef(previous);

    if (GameObject* old = lastAvatarLayout.Get()) {
        old->SetActive(false);
        Object::Destroy(old);
    }
    lastAvatarLayout.Reset();
    if (next && next->AvatarLayoutPrefab) {
        GameObject* layout = Instantiate(*next->AvatarLayoutPrefab, AvatarLayoutParent.Get());
        lastAvatarLayout = Ref<GameObject>(layout);
    }

    // The view mode carries across when the new avatar has it (first mode otherwise).
    CameraViewConfiguration* was = ConfigurationOf(previousRef.Get());
    const std::string mode = was ? was->activeMode() : std::string();
    if (CameraViewConfiguration* config = ConfigurationOf(nextRef.Get()))
        config->SetActiveMode(mode);

    if (CameraViewController* view = camController.Get()) {
        // Searched from the avatar's object upwards. With no avatar both references become empty,
        // and CameraViewController rests until the next binding.
        CameraCollisionController* collision =
            nextRef ? nextRef->gameObject()->GetComponentInParent<CameraCollisionController>(true)
                    : nullptr;
        view->Collision = Ref<CameraCollisionController>(collision);
        view->constantForce = Ref<ConstantForce>(
            collision ? collision->gameObject()->GetComponent<ConstantForce>() : nullptr);
    }

    if (AvatarOverallInput* p = previousRef.Get())
        p->SetHasPlayer(false);
    if (AvatarOverallInput* n = nextRef.Get())
        n->SetHasPlayer(true);
    ControllableAvatar = nextRef;
}

}  // namespace sd::toolkit
