/*
 * Turns view input into a camera placement in two steps a frame. Update eases originRotation, the
 * pivot frame, towards the mode's up and forward axes, adds the player's input to viewAngles, and
 * hands the avatar a look point and look rotation. LateUpdate multiplies the same two rotations,
 * casts backwards from the pivot to find how far the camera may stand, and moves the rig there.
 * Both steps go through Ready first, which needs Collision, a mode and an Origin;
 * PlayerCameraController fills in Collision and constantForce when it binds an avatar.
 */
#include "toolkit/camera/CameraViewController.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ConstantForce.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "toolkit/camera/CameraCollisionController.h"
#include "toolkit/camera/PlayerCameraController.h"
#include "toolkit/input/AvatarOverallInput.h"
#include "toolkit/input/SetupError.h"

namespace sd::toolkit {
namespace {

using Up = CameraConfiguration::UpAxisSource;
using Forward = CameraConfiguration::ForwardAxisSource;
using Follow = CameraConfiguration::AutofollowMode;

float SqrLength(Vec2 v) {
    return v.x * v.x + v.y * v.y;
}
float SqrLength(Vec3 v) {
    return glm::dot(v, v);
}

// The camera sees through "CastTransparent" colliders (glass, the drone's prop wash).
constexpr int kCastMask = kDefaultCastLayers;

bool Ignored(const Collider* c, std::span<const Ref<Collider>> ignore) {
    for (const Ref<Collider>& r : ignore)
        if (r.Get() == c)
            return true;
    return false;
}

// A vector at right angles to `up` (up is not zero).
Vec3 Perpendicular(Vec3 up) {
    const Vec3 other = std::abs(up.y) < 0.9f * glm::length(up) ? math::Up : math::Right;
    return math::Normalize(glm::cross(up, other));
}

}  // namespace

Vec2 CameraViewController::viewDeltaDirection() const {
    PlayerCameraController* rig = playerCamera.Get();
    AvatarOverallInput* avatar = rig ? rig->ControllableAvatar.Get() : nullptr;
    if (!avatar)
        return Vec2(0.0f);
    VirtualInputComponent* v = avatar->FindInput(ViewDeltaDirection);
    if (!v) {
        SetupError(*this, "CameraViewController",
                   "the avatar has no input named '" + ViewDeltaDirection + "'");
        return Vec2(0.0f);
    }
    return v->Direction;
}

Transform* CameraViewController::avatarRoot() const {
    CameraCollisionController* c = Collision.Get();
    return c ? c->transform() : nullptr;
}

// False means the chosen source has no direction at the moment, such as zero gravity. originUp
// then returns zero, UpdateOriginRotation holds the pivot frame still, and UpdateViewAngles turns
// freely without limits. The test also keeps originUp from normalizing a zero vector.
bool CameraViewController::hasAxisUp() const {
    switch (Mode.OriginUpSource) {
        case Up::NegativePhysicsGravity:
            return SqrLength(Physics::gravity()) > 0.0f;
        case Up::NegativeConstantForce: {
            ConstantForce* f = constantForce.Get();
            return f && SqrLength(f->force) > 0.0f;
        }
        default:
            return true;
    }
}

Quat CameraViewController::parentRotation() const {
    Transform* root = avatarRoot();
    Transform* parent = root ? root->parent() : nullptr;
    return parent ? parent->rotation() : math::Identity;
}

Vec3 CameraViewController::originUp() const {
    switch (Mode.OriginUpSource) {
        case Up::GlobalUp:
            return math::Up;
        case Up::NegativeConstantForce: {
            ConstantForce* f = constantForce.Get();
            return hasAxisUp() ? -math::Normalize(f->force) : Vec3(0.0f);
        }
        case Up::AvatarUp: {
            Transform* root = avatarRoot();
            return root ? root->up() : math::Up;
        }
        case Up::NegativePhysicsGravity:
            return hasAxisUp() ? -math::Normalize(Physics::gravity()) : Vec3(0.0f);
        case Up::OriginUp: {
            Transform* o = Mode.Origin.Get();
            return o ? o->up() : math::Up;
        }
    }
    return math::Up;
}

Vec3 CameraViewController::originForward() const {
    switch (Mode.OriginForwardSource) {
        case Forward::GlobalForward:
            return math::Forward;
        // If the parent turned 10 degrees about the vertical since last frame and the pivot frame
        // faces yaw 30, the result faces yaw 40. With an unmoved parent the two parent rotations
        // cancel and the frame's own forward comes back.
        case Forward::TrackParentDelta:
            // The pivot frame carried along by the parent's turn since last frame: a rover on a
            // turntable keeps its view turning with the table.
            return parentRotation() * glm::inverse(oldParentRotation) * originRotation *
                   math::Forward;
        case Forward::AvatarForward: {
            Transform* root = avatarRoot();
            return root ? root->forward() : math::Forward;
        }
        case Forward::AvatarParentForward: {
            Transform* root = avatarRoot();
            Transform* parent = root ? root->parent() : nullptr;
            return parent ? parent->forward() : math::Forward;
        }
        case Forward::OriginForward: {
            Transform* o = Mode.Origin.Get();
            return o ? o->forward() : math::Forward;
        }
    }
    return math::Forward;
}

void CameraViewController::UpdateOriginRotation(Quat& rotation, Vec3 forward, Vec3 up,
                                                float slerp) {
    if (math::Equal(up, Vec3(0.0f)))
        return;
    // A forward along the up axis would flatten to nothing, so a direction at right angles to up
    // replaces it. The length test below catches what slips past the equality, since LookRotation
    // needs a usable direction.
    if (math::Equal(forward, up) || math::Equal(forward, -up))
        forward = Perpendicular(up);
    const Vec3 flat = math::ProjectOnPlane(forward, up);
    if (SqrLength(flat) < 1e-10f)
        return;
    rotation = math::Slerp(rotation, math::LookRotation(flat, up), slerp);
}

void CameraViewController::UpdateViewAngles(Quat& viewAngles, Vec2 input, bool isLimited,
                                            Vec2 XLimit, Vec2 YLimit) {
    const bool yLimited = YLimit.y < 180.0f || YLimit.x > -180.0f;
    const bool xLimited = XLimit.y < 180.0f || XLimit.x > -180.0f;
    // The limited path rebuilds the angles from the look direction, which drops any roll. With the
    // default limits only pitch is bounded: pitch 65 plus input 10 stops at 70, while yaw 175 plus
    // 10 becomes 185, the same heading as -175.
    if (isLimited && (yLimited || xLimited)) {
        const Vec3 look = viewAngles * math::Forward;
        // The angle from straight up runs from 0 to 180, so subtracting 90 gives -90 looking up, 0
        // level and 90 looking down.
        const float pitch = math::Angle(look, math::Up) - 90.0f;
        const float yaw = std::atan2(look.x, look.z) * 57.29578f;
        float newPitch = pitch + input.y;
        newPitch =
            yLimited ? std::clamp(newPitch, YLimit.x, YLimit.y) : std::fmod(newPitch, 360.0f);
        float newYaw = yaw + input.x;
        newYaw = xLimited ? std::clamp(newYaw, XLimit.x, XLimit.y) : std::fmod(newYaw, 360.0f);
        viewAngles = math::Euler({newPitch, newYaw, 0.0f});
    } else {
        viewAngles = viewAngles * math::Euler({input.y, input.x, 0.0f});
    }
}

float CameraViewController::GetRaycastDistance(Vec3 origin, Vec3 direction, float maxDistance,
                                               float radius,
                                               std::span<const Ref<Collider>> ignore) {
    if (maxDistance == 0.0f)
        return 0.0f;
    const int mask = kCastMask;
    std::vector<RaycastHit> hits =
        radius > 0.0f ? Physics::SphereCastAll(origin, radius, direction, maxDistance, mask,
                                               QueryTriggerInteraction::Ignore)
                      : Physics::RaycastAll(origin, direction, maxDistance, mask,
                                            QueryTriggerInteraction::Ignore);
    // The loop below returns at the first hit not on the ignore list, so the hits must run from
    // near to far or a farther wall could win.
    if (hits.size() > 1)
        std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
            return a.distance < b.distance;
        });
    // With radius 0.1, a wall at 3.0 behind an ignored avatar collider at 0.4 gives 2.9; a wall at
    // 0.05 gives 0.
    for (const RaycastHit& h : hits)
        if (!Ignored(h.collider, ignore))
            // A camera already inside a wall stands at the pivot, never behind it.
            return std::max(0.0f, h.distance - radius);
    return maxDistance;
}

Vec3 CameraViewController::GetRaycastPoint(Vec3 origin, Vec3 direction, float maxDistance,
                                           float radius, std::span<const Ref<Collider>> ignore) {
    return origin + direction * GetRaycastDistance(origin, direction, maxDistance, radius, ignore);
}

void CameraViewController::UpdateFOV(std::span<const Ref<Camera>> cameras, float fov, float lerp) {
    for (const Ref<Camera>& ref : cameras)
        if (Camera* c = ref.Get())
            c->fieldOfView = std::clamp(math::Lerp(c->fieldOfView, fov, lerp), 1e-5f, 179.0f);
}

std::span<const Ref<Collider>> CameraViewController::AvatarColliders() const {
    CameraCollisionController* c = Collision.Get();
    return c ? std::span<const Ref<Collider>>(c->avatarColliders)
             : std::span<const Ref<Collider>>();
}

// Takes the avatar's current pose as the starting state, so the first Update sees no parent turn
// and the pivot frame does not swing in from identity. The camera list is gathered here once; a
// camera added below the rig later is not in it.
void CameraViewController::Start() {
    cameras.clear();
    for (Camera* c : gameObject()->GetComponentsInChildren<Camera>(true)) cameras.emplace_back(c);
    playerCamera = Ref<PlayerCameraController>(GetComponent<PlayerCameraController>());
    if (Transform* root = avatarRoot()) {
        originRotation = root->rotation();
        lastAvatarLocalPosition = root->localPosition();
        avatarVelocity = root->forward();
        lastParent = Ref<Transform>(root->parent());
    }
    oldParentRotation = parentRotation();
    started_ = true;
}

bool CameraViewController::Ready() {
    if (!avatarRoot())
        return false;  // under no avatar: the view rests
    if (!hasMode) {
        SetupError(*this, "CameraViewController", "no active Mode");
        return false;
    }
    if (!Mode.Origin) {
        SetupError(*this, "CameraViewController", "the active Mode has no Origin");
        return false;
    }
    return true;
}

void CameraViewController::Update() {
    if (!Ready())
        return;
    Transform* root = avatarRoot();
    if (root->parent() != lastParent.Get())
        oldParentRotation = parentRotation();  // no carried turn across a re-parenting

    UpdateOriginRotation(originRotation, originForward(), originUp(), Mode.OriginSlerp);
    const Vec2 input = viewDeltaDirection();
    // Below zero the auto-follow has the view, so input is not applied in the frame that
    // interrupts it; with a timeout of zero or more, that input resets the timer below and steers
    // from the next frame.
    if (viewResetTimer >= 0.0f)
        UpdateViewAngles(viewAngles, input, hasAxisUp(), Mode.XLimit, Mode.YLimit);

    // Input shorter than 0.1 degree counts as none, as the deadzone is held squared. With a
    // timeout of 3 s and frames of 0.5 s, the timer runs 2.5, 2, and so on to 0, and following
    // starts on the seventh quiet frame at -0.5.
    if (Mode.Autofollow == Follow::None || SqrLength(input) >= sqrDeadzone) {
        viewResetTimer = Mode.AutofollowTimeout;
    } else {
        if (viewResetTimer >= 0.0f)
            viewResetTimer -= Time::deltaTime;
        if (viewResetTimer < 0.0f) {
            if (Mode.Autofollow == Follow::ZeroRotation) {
                viewAngles = math::Slerp(viewAngles, math::Identity, Mode.AutofollowLerp);
            } else {
                const Vec3 delta = root->localPosition() - lastAvatarLocalPosition;
                if (SqrLength(delta) > sqrDeadzone)
                    avatarVelocity = delta;
                const Vec3 velocity =
                    root->parent() ? root->TransformDirection(avatarVelocity) : avatarVelocity;
                const Vec3 up = originUp();
                const Vec3 flat = math::ProjectOnPlane(velocity, up);
                if (SqrLength(flat) > 1e-10f && SqrLength(up) > 0.0f) {
                    const Quat target = math::LookRotation(flat, up) * glm::inverse(originRotation);
                    viewAngles = math::Slerp(viewAngles, target, Mode.AutofollowLerp);
                }
            }
        }
    }

    const Quat rotation = originRotation * viewAngles;
    if (AvatarOverallInput* avatar =
            playerCamera ? playerCamera->ControllableAvatar.Get() : nullptr) {
        avatar->LookPosition = GetRaycastPoint(Mode.Origin->position(), rotation * math::Forward,
                                               Mode.FocusDistance, 0.0f, AvatarColliders());
        avatar->LookRotation = rotation;
    }

    // Stored last, because originForward above compares the parent's present rotation with last
    // frame's; storing it earlier would cancel the carried turn.
    oldParentRotation = parentRotation();
    lastAvatarLocalPosition = root->localPosition();
    lastParent = Ref<Transform>(root->parent());
}

void CameraViewController::LateUpdate() {
    if (!Ready())
        return;
    const Quat rotation = originRotation * viewAngles;
    const Vec3 back = rotation * math::Back;
    const Vec3 pivot = Mode.Origin->position();
    // At camDistance 4, a wall that leaves 1.5 free pulls the camera in at once; when it clears
    // and d is 4 again, a DistanceLerp of 0.1 gives 1.75 on the next frame.
    const float d = GetRaycastDistance(pivot, back, Mode.Distance, camRadius, AvatarColliders());
    // The camera never stays inside a wall; it eases back out once the wall is gone.
    camDistance = camDistance > d ? d : math::Lerp(camDistance, d, Mode.DistanceLerp);

    AvatarOverallInput* avatar = playerCamera ? playerCamera->ControllableAvatar.Get() : nullptr;
    const Vec3 cameraPosition = pivot + back * camDistance;
    // Read back from the avatar, so a LookRotation changed after Update turns the camera but does
    // not move its place behind the pivot, which still follows the rotation computed here.
    const Quat look = avatar ? avatar->LookRotation : rotation;
    if (avatar)
        avatar->CameraPosition = cameraPosition;
    transform()->SetPositionAndRotation(cameraPosition + look * PositionOffset,
                                        look * RotationOffset);
    UpdateFOV(cameras, Mode.FOV + FOVOffset, Mode.FOVLerp);

    // Decays after use, so a position or rotation kick shows in full in its first frame: 1 goes to
    // 0.7, then 0.49. The share is per frame and not scaled by time. FOVOffset only shifts the
    // target of UpdateFOV, so it reaches the cameras through FOVLerp.
    PositionOffset = math::Lerp(PositionOffset, Vec3(0.0f), OffsetLerp);
    RotationOffset = math::Slerp(RotationOffset, math::Identity, OffsetLerp);
    FOVOffset = math::Lerp(FOVOffset, 0.0f, OffsetLerp);
}

}  // namespace sd::toolkit
