#pragma once
/// SpringBone: secondary motion for the loose parts of a figure (hair, cloth strips, belts).
/// Every bone below each root, down to the leaves, follows its animated pose like a weight on
/// a spring: it lags behind when the figure moves (inertia), sags under `gravity`, is pulled
/// back by `stiffness` and loses speed by `damping`. Only rotations are changed, so bones
/// keep their lengths. Transforms in `exclusions`, and everything below them, are left alone;
/// the list may grow while the game runs (pieces cut off, parts held still).
///
/// Runs after LateUpdate each frame, so it bends the final animated pose. Before the next
/// frame's animation it puts back the rotations it changed, so bones no clip drives do not
/// drift. Disabling it puts the animated pose back and stops all motion. Main thread only.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/math/Math.h"

namespace sd {

/// A sphere the bones do not enter (a head, a shoulder).
struct SpringBoneCollider {
    /// Centre of the sphere.
    Ref<Transform> transform;
    /// Radius in world units.
    float radius = 0.1f;
};

class SpringBone : public Behaviour {
public:
    SpringBone();
    ~SpringBone() override;

    /// The first bone of each chain; the root itself stays where the animation puts it.
    std::vector<Ref<Transform>> roots;
    /// Share of the way back to the animated pose per 1/60 s, 0..1.
    float stiffness = 0.1f;
    /// Share of the speed lost per 1/60 s, 0..1.
    float damping = 0.1f;
    /// Acceleration on every bone, world units per second squared.
    Vec3 gravity{0.0f, 0.0f, 0.0f};
    /// Radius of each bone end against the colliders, world units.
    float radius = 0.02f;
    std::vector<SpringBoneCollider> colliders;
    /// Bones whose subtrees the spring leaves alone.
    std::vector<Ref<Transform>> exclusions;

    /// Adds a transform to the exclusion list unless it is already there; entries whose
    /// transform is gone are dropped on the way. Null adds nothing.
    void AddExclusion(Transform* t);

    /// Puts back the rotations the last simulation changed (the animation system calls it
    /// before animators run).
    void RestorePose();
    /// Advances the springs by `deltaTime` seconds of game time and bends the bones (the
    /// animation system calls it after LateUpdate).
    void Simulate(float deltaTime);

    /// Every enabled spring bone, in the order they were enabled.
    static const std::vector<SpringBone*>& Enabled();

    void OnEnable() override;
    void OnDisable() override;

private:
    struct Particle {
        Transform* bone = nullptr;
        int parent = -1;
        bool drivesParent = false;  // the first child turns its parent; siblings only follow
        bool driven = false;        // a child already turns this bone
        Vec3 animated{0.0f};
        Vec3 simulated{0.0f};
        // How far the bone has swung from its animated pose, in world space.
        Quat swing{1.0f, 0.0f, 0.0f, 0.0f};
    };
    struct Motion {
        Vec3 position{0.0f};
        Vec3 previous{0.0f};
        std::int64_t seenFrame = 0;
    };
    struct Saved {
        Ref<Transform> bone;
        Transform* parent = nullptr;
        Quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    };

    void Collect(Transform* bone, int parent, const std::vector<Transform*>& excluded);

    std::vector<Particle> particles_;
    std::unordered_map<std::uint64_t, Motion> motion_;
    std::vector<Saved> saved_;
    std::int64_t step_ = 0;
    bool listed_ = false;
};

}  // namespace sd
