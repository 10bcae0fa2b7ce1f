#pragma once
/// CameraViewController: the player's view of an avatar. It turns the avatar's view-delta
/// input into yaw and pitch about the active mode's pivot, swings back behind the avatar when
/// the player stops steering, keeps the camera out of walls (snapping in, easing out), tells
/// the avatar where it looks, and takes kicks (offsets that decay by themselves). Sits on the
/// camera rig below the avatar. Main thread only.

#include <span>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Math.h"
#include "toolkit/camera/CameraViewConfiguration.h"

namespace sd {
class Camera;
class Collider;
class ConstantForce;
class Transform;
}  // namespace sd

namespace sd::toolkit {

class CameraCollisionController;
class PlayerCameraController;

class CameraViewController : public Behaviour {
public:
    /// The avatar's direction input that steers the view (x yaw, y pitch, degrees per frame).
    std::string ViewDeltaDirection = "ViewDelta";
    /// The active mode (set by the avatar's CameraViewConfiguration).
    CameraConfiguration Mode;
    bool hasMode = false;
    /// The avatar's collider list; its object is the avatar root.
    Ref<CameraCollisionController> Collision;
    /// The avatar root's constant force, when it has one.
    Ref<ConstantForce> constantForce;

    static constexpr float camRadius = 0.1f;
    static constexpr float sqrDeadzone = 0.01f;
    static constexpr float OffsetLerp = 0.3f;

    float viewResetTimer = 0.0f;
    float camDistance = 0.0f;
    Quat originRotation = math::Identity;
    Ref<Transform> lastParent;
    Quat viewAngles = math::Identity;
    Quat oldParentRotation = math::Identity;
    Vec3 lastAvatarLocalPosition{0.0f};
    Vec3 avatarVelocity{0.0f};
    Ref<PlayerCameraController> playerCamera;
    std::vector<Ref<Camera>> cameras;

    /// Kicks: added to the camera's place, turn and field of view, decaying to zero.
    Vec3 PositionOffset{0.0f};
    Quat RotationOffset = math::Identity;
    float FOVOffset = 0.0f;

    void Start() override;
    void Update() override;
    void LateUpdate() override;

    Vec2 viewDeltaDirection() const;
    Transform* avatarRoot() const;
    bool hasAxisUp() const;
    Quat parentRotation() const;
    Vec3 originUp() const;
    Vec3 originForward() const;

    /// Turns `rotation` towards the frame with `forward` (flattened onto the plane of `up`)
    /// by `slerp`; a zero `up` leaves it alone.
    static void UpdateOriginRotation(Quat& rotation, Vec3 forward, Vec3 up, float slerp);
    /// Applies view input (degrees: x yaw, y pitch) to `viewAngles`, within the limits when
    /// `isLimited` and a limit is narrower than a full turn.
    static void UpdateViewAngles(Quat& viewAngles, Vec2 input, bool isLimited, Vec2 XLimit,
                                 Vec2 YLimit);
    /// Free distance along `direction` up to `maxDistance` for a sphere of `radius` (a ray for
    /// 0), skipping triggers, cast-transparent colliders and `ignore`; never below 0.
    static float GetRaycastDistance(Vec3 origin, Vec3 direction, float maxDistance, float radius,
                                    std::span<const Ref<Collider>> ignore);
    static Vec3 GetRaycastPoint(Vec3 origin, Vec3 direction, float maxDistance, float radius,
                                std::span<const Ref<Collider>> ignore);
    /// Eases each camera's field of view towards `fov` (degrees) by `lerp`.
    static void UpdateFOV(std::span<const Ref<Camera>> cameras, float fov, float lerp);

private:
    bool Ready();
    std::span<const Ref<Collider>> AvatarColliders() const;
    bool started_ = false;
};

}  // namespace sd::toolkit
