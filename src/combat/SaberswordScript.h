#pragma once
/// SaberswordScript: a saber in a fighter's hand. Its blade's trigger volumes touching another
/// fighter start a cut: after `waitTime` and one physics step the blade's motion gives the
/// plane (the swing and the saber's up axis, facing up; through the middle of the measured
/// stretch), the victim's slicer cuts along it, and the loose body parts near the cut are
/// pushed apart. The blade hums while it is held, leaves a fading trail while its owner swings
/// and rings when it meets another blade. When its owner dies the saber drops as a loose
/// object, silent and without trail.
/// Main thread only.

#include <cstdint>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/math/Math.h"
#include "slicing/SliceWeapon.h"

namespace sd {
class AudioSource;
class Collider;
class ParticleSystem;
class Rigidbody;
class TrailRenderer;
class Transform;
}  // namespace sd
namespace sd::flow {
class AudioHelper;
}
namespace sd::slicing {
class SkeletonMeshSlicer;
}

namespace sd::combat {

class CharacterScript;

class SaberswordScript : public slicing::SliceWeapon {
public:
    Ref<flow::AudioHelper> attackSound;
    /// Played when this blade meets another.
    Ref<ParticleSystem> saberColisionParticle;
    /// Seconds between the blade's contact and the cut.
    float waitTime = 0.2f;
    /// A point on the blade, sampled twice to measure the swing.
    Ref<Transform> bladeTransform;
    /// Rings when this blade meets another.
    Ref<flow::AudioHelper> clashSound;
    /// The blade's steady hum, looping while the saber is held.
    Ref<AudioSource> humSound;
    /// The ribbon the blade leaves; it emits only while the owner swings.
    Ref<TrailRenderer> trail;
    /// Cut at once along the saber's own plane.
    bool planeMode = false;
    /// Shows the last cut plane, when set.
    Ref<Transform> DebugPlane;
    /// The fighter holding the saber; never cut by it.
    Ref<CharacterScript> Owner;
    /// The blade's trigger volumes (every collider on the saber's object).
    std::vector<Ref<Collider>> hitColliders;
    Ref<Rigidbody> rb;
    /// Hits are ignored until the saber has had a frame and a physics step in the hand.
    bool isReady = false;

    /// Records the saber as the owner's right (or left) saber.
    void SetOwner(CharacterScript* owner, bool right);
    void TrySlice(slicing::SkeletonMeshSlicer* target);
    /// Drops the saber: loose, solid, on "Default", under the owner's holder of cut-off parts
    /// (top-level where it is without one); pending cuts are cancelled.
    void Off();
    void Drop() override { Off(); }
    /// Pushes every loose body part ("Ragdoll") within 4 units of `position` away from the
    /// plane, an impulse of `forceMag` per collider.
    static void ApplyPlaneForceToAllBones(float forceMag, Vec3 position, Vec3 normal);
    /// The plane normal of a swing `d` for a saber whose up axis is `up`: never downward,
    /// unit length whatever the swing.
    static Vec3 CutNormal(Vec3 d, Vec3 up);

    /// Cuts waiting for their moment.
    int PendingCuts() const { return static_cast<int>(pendingColliders_.size()); }

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnTriggerEnter(Collider& other) override;

private:
    /// Puts a held saber back where its hand holds it.
    void FollowHand();
    /// The trail emits while the owner's attack lasts, never for a still or dropped blade.
    void UpdateTrail();

    Routine C_Ready();
    Routine C_Slice(Ref<slicing::SkeletonMeshSlicer> target, std::uint64_t collider);
    // The colliders a cut is waiting for: a blade resting in a body is told of its overlaps
    // again after every cut, and one waiting cut per collider is enough.
    std::vector<std::uint64_t> pendingColliders_;
    std::uint64_t hitCollider_ = 0;  // the collider of the hit being handled
    // Where the hand holds the saber, from SetOwner until Off.
    bool held_ = false;
    Vec3 heldPosition_{0.0f};
    Quat heldRotation_ = math::Identity;
};

}  // namespace sd::combat
