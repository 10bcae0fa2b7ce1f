#pragma once
/// CameraScript: the level's combat camera. While the fight runs it keeps every fighter in
/// `Targets` in view: it aims at the middle of the two lying farthest apart across the view
/// and backs off along its own viewing axis until they fill `viewScale` of the field of view.
/// At the end of a fight it flies to the win camera, placed beside the winner.
/// Main thread only.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Math.h"

namespace sd {
class Camera;
class ParticleSystem;
class Transform;
}  // namespace sd

namespace sd::combat {

class CameraScript : public Behaviour {
public:
    CameraScript();

    /// The live combat camera, or empty.
    static inline Ref<CameraScript> Instance;

    Ref<ParticleSystem> winParticle;
    /// Holds the pose of the end of the fight; detached from its parent before the first frame.
    Ref<Camera> winCamera;
    /// Degrees per second toward `targetRot`.
    float rotSpeed = 45.0f;
    /// Added to every target's position when framing.
    Vec3 targetsPointOffset{0.0f};
    float minDist = 5.0f;
    /// Share of the field of view the farthest pair fills.
    float viewScale = 0.8f;
    float smoothTime = 0.3f;
    bool manyTargetsLogic = true;
    /// The fighters to keep in view.
    std::vector<Ref<Transform>> Targets;
    Vec3 winCamOffset{0.0f};
    Vec3 velocity{0.0f};
    Ref<Camera> thisCamera;
    Vec3 targetPos{0.0f};
    Quat targetRot = math::Identity;

    /// Places the win camera beside `target` and returns it (null without one).
    Camera* GetCamToTarget(Transform* target);
    /// From now on the camera flies to this pose and stays there.
    void SetToFakeCamera(Transform* fakeCamera);
    /// Plays the victory effect, where there is one.
    void WinEffect();
    /// Where framing the targets puts the camera now.
    Vec3 FramingPosition() const;
    /// Whether `t` is listed in `Targets`.
    bool HasTarget(const Transform* t) const;
    /// Takes `t` out of `Targets` (every entry of it).
    void RemoveTarget(const Transform* t);

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    /// `viewScale`, or 0.8 with one warning when it cannot frame anything.
    float UsableViewScale() const;
    mutable bool warnedViewScale_ = false;
};

}  // namespace sd::combat
