#pragma once
/// CharacterScript: what makes a humanoid figure fight. It drives the root's rigid body along
/// the fight line (world forward and back; up only for jumps), turns the figure toward its
/// opponent, jumps, starts attacks (an attack state's AnimStateBehavior ends them), answers
/// bumps against walls and other fighters, dies, and owns the figure's sabers. The player and
/// the bots derive from it and supply the input. The slicer calls `Die` after a leg cut; the
/// saber asks for `BloodPlay` where it cut.
///
/// Moves asked for during a frame (walk, jump and push-back speeds) go into the body's velocity
/// at the next physics step. Main thread only.

#include <cstdint>
#include <vector>

#include "platform/anim/StateBehaviour.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/math/Math.h"
#include "slicing/SliceVictim.h"

namespace sd {
class Animator;
class Collider;
class ParticleSystem;
class Rigidbody;
class SkinnedMeshRenderer;
class Transform;
}  // namespace sd
namespace sd::flow {
class AudioHelper;
}
namespace sd::slicing {
class SkeletonMeshSlicer;
}

namespace sd::combat {

class SaberswordScript;

/// How a body could be driven; the fighters always write the velocity.
enum class MoveType : std::int32_t { ChangeVelocity = 0, AddForce = 1 };

class CharacterScript : public slicing::SliceVictim {
public:
    CharacterScript();

    /// Every live fighter.
    static inline std::vector<Ref<CharacterScript>> AllInstances;

    Ref<flow::AudioHelper> jumpSound;
    Ref<flow::AudioHelper> dieSound;
    /// Right and left hand attachment points of the sabers.
    Ref<Transform> handSlot;
    Ref<Transform> leftHandSlot;
    Ref<slicing::SkeletonMeshSlicer> slicer;
    // `springBone` (the secondary motion) comes from SliceVictim.
    /// The animation controller, on the child holding the mesh.
    Ref<Animator> anim;
    Ref<SaberswordScript> Lightsaber;
    Ref<SaberswordScript> LeftLightsaber;
    Ref<ParticleSystem> BloodParticle;

    float moveSpeed = 3.0f;
    float moveSpeedOnAttack = 0.5f;
    /// Largest turn per frame, degrees.
    float rotSpeed = 10.0f;
    /// Vertical input above this also jumps.
    float startJumpZone = 0.25f;
    float jumpImpulse = 4.0f;
    float wallCollisionMult = 2.5f;
    float charCollisionMult = 1.0f;
    /// Jump and push-back speeds shrink by this factor every physics step.
    float addForceDown = 0.95f;
    float maxAddForce = 10.0f;
    /// Alive while not 0.
    float Health = 100.0f;
    Ref<CharacterScript> CurrentEnemy;
    Ref<SkinnedMeshRenderer> skinRenderer;
    bool isAttacking = false;
    Ref<Rigidbody> rb;
    Vec3 moveForce{0.0f};
    Vec3 addForce{0.0f};
    bool canJump = true;
    Vec3 jumpForce{0.0f};
    bool isGrounded = false;
    Quat targetRotation = math::Identity;
    Ref<Collider> controllerCollider;
    Vec3 enemyDirection{0.0f};
    float enemyDist = 0.0f;
    Vec3 startForward{0.0f};

    void Awake() override;
    void OnDestroy() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const Collision& collision) override;

    /// A move request in input space: y jumps, z walks along the line, x is ignored.
    virtual void Move(Vec3 direction);
    virtual void Jump();
    void Die() override;
    virtual void StartAttack();
    virtual void EndAttack();
    /// Stops and plays the victory; the camera flies to the win camera placed at this fighter.
    void WinStateActive();
    /// Moves the blood effect to a world point and plays it.
    void BloodPlay(Vec3 position);
    /// The body colour: below 0 the tutorial skin.
    void SetItems(std::int32_t colorID);
    /// Replaces the sabers by those of a weapon; below 0 unarmed, keeping the animation set.
    void UpdateSabersword(std::int32_t weaponID);

    bool IsAlive() const override { return Health != 0.0f; }

protected:
    /// The ground test: a short ray down from just above the feet, ignoring fighters' bodies.
    bool CheckGrounded() const;
    bool JumpSet() const;

private:
    Routine C_JumpDelay();
    Routine C_DisableController();
};

/// Placed on the attack states of the fighters' animation controller: leaving the state ends
/// the attack of the fighter on the animator's parent.
class AnimStateBehavior : public StateBehaviour {
public:
    void OnStateExit(Animator& animator, const AnimatorStateInfo& state) override;
};

}  // namespace sd::combat
