/*
 * Collects movement requests as three separate speeds and lets the physics step turn them into the
 * body's velocity. Move, Jump, the swing and collisions fill moveForce, jumpForce and addForce;
 * FixedUpdate sums them, lets the last two fade, clears the first and works out the facing that
 * Update turns toward. The animator's "Jump" and "Attack" flags run alongside canJump and
 * isAttacking, and the jump flag also blocks new jumps and attacks. Health at exactly 0 marks a
 * dead fighter.
 */
#include "combat/CharacterScript.h"

#include <algorithm>
#include <cmath>

#include "combat/CameraScript.h"
#include "combat/LevelHooks.h"
#include "combat/SaberswordScript.h"
#include "flow/AudioHelper.h"
#include "meta/catalogue/Catalogues.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorOverrideController.h"
#include "platform/anim/SpringBone.h"
#include "platform/core/GameObject.h"
#include "platform/core/Instantiate.h"
#include "platform/core/Log.h"
#include "platform/core/Template.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace sd::combat {
namespace {

// Two vectors are the same when their difference is this short (squared).
constexpr float kSameSq = 1e-10f;
// A look direction shorter than this gives no facing.
constexpr float kNoDirection = 1e-5f;

bool Same(Vec3 a, Vec3 b) {
    const Vec3 d = a - b;
    return glm::dot(d, d) < kSameSq;
}

// Shortens a vector without turning it: (0, 3, 4) with a limit of 1 becomes (0, 0.6, 0.8). The
// second test prevents a division by zero for a zero vector under a negative limit.
Vec3 ClampLength(Vec3 v, float max) {
    const float len = glm::length(v);
    return len > max && len > 0.0f ? v * (max / len) : v;
}

}  // namespace

CharacterScript::CharacterScript() = default;

void CharacterScript::Awake() {
    AllInstances.emplace_back(this);
    rb = GetComponent<Rigidbody>();
    controllerCollider = GetComponent<Collider>();
    // The secondary motion leaves the hands, and what they hold, alone.
    if (SpringBone* s = springBone.Get()) {
        if (handSlot)
            s->AddExclusion(handSlot.Get());
        if (leftHandSlot)
            s->AddExclusion(leftHandSlot.Get());
    }
    if (Animator* a = anim.Get())
        skinRenderer = a->gameObject()->GetComponentInChildren<SkinnedMeshRenderer>(true);
    // Gives Update a valid goal before the first physics step computes a facing.
    targetRotation = transform()->rotation();
}

void CharacterScript::OnDestroy() {
    // Also sweeps out entries whose fighter is already gone.
    std::erase_if(AllInstances,
                  [this](const Ref<CharacterScript>& c) { return !c || c.Get() == this; });
}

void CharacterScript::Start() {
    // The facing used as long as there is no opponent.
    startForward = transform()->forward();
    targetRotation = transform()->rotation();
}

bool CharacterScript::CheckGrounded() const {
    const int ignored = LayerMask::GetMask({"Ragdoll", "Character"});
    RaycastHit hit;
    // The ray starts 0.1 above the root and is 0.2 long, so ground up to 0.1 below the root still
    // counts. The inverted mask hits every layer except the two ignored ones.
    return Physics::Raycast(transform()->position() + math::Up * 0.1f, math::Down, hit, 0.2f,
                            ~ignored);
}

bool CharacterScript::JumpSet() const {
    Animator* a = anim.Get();
    return a && a->GetBool("Jump");
}

void CharacterScript::Update() {
    isGrounded = CheckGrounded();
    Animator* a = anim.Get();
    // The flag set by Jump is held until C_JumpDelay gives canJump back, then dropped here.
    if (a && canJump && a->GetBool("Jump"))
        a->SetBool("Jump", false);
    // Walking has to be asked for again every frame. A Move call must come after this line for its
    // value of 1 to last through the frame.
    if (a)
        a->SetFloat("Move", 0.0f);
    // The figure creeps toward its opponent during the swing.
    if (isAttacking)
        moveForce = enemyDirection * moveSpeedOnAttack;
    Transform* t = transform();
    // At the default 10 degrees per frame, a half turn takes 18 frames.
    t->SetRotation(math::RotateTowards(t->rotation(), targetRotation, rotSpeed));
}

void CharacterScript::FixedUpdate() {
    // Several bumps can pile up between two steps; the limit applies to their sum.
    addForce = ClampLength(addForce, maxAddForce);
    if (Rigidbody* body = rb.Get()) {
        // The body's own upward speed is dropped; a fall goes on with one more step of gravity.
        const float vy =
            std::min(body->velocity().y, 0.0f) + Physics::gravity().y * Time::fixedDeltaTime;
        // Replaces the whole velocity, so a speed not held in one of the three vectors is lost.
        // With gravity at -9.81 and a step of 0.02, a jump of 4 from rest starts at about 3.8;
        // dropping the body's own upward speed stops that from adding up step after step.
        body->SetVelocity(Vec3(0.0f, vy, 0.0f) + moveForce + addForce + jumpForce);
    }
    jumpForce *= addForceDown;
    // Cuts off the slow tail of the fade. At the defaults, 4 falls below 1 after 28 steps, and the
    // jump stops pushing.
    if (glm::length(jumpForce) < jumpImpulse * 0.25f)
        jumpForce = Vec3(0.0f);
    addForce *= addForceDown;
    if (glm::length(addForce) < 2.0f)
        addForce = Vec3(0.0f);
    // A walk request is used up by one physics step; the figure stops unless Move or the swing
    // asks again.
    moveForce = Vec3(0.0f);

    Vec3 look = startForward;
    if (CharacterScript* enemy = CurrentEnemy.Get()) {
        Vec3 d = enemy->transform()->position() - transform()->position();
        // Height is ignored, so the figure stays upright when the opponent is in the air. With no
        // opponent, enemyDirection and enemyDist keep their last values.
        d.y = 0.0f;
        enemyDist = glm::length(d);
        enemyDirection = math::Normalize(d);
        look = d;
    }
    // A fighter standing on top of the other has no direction to face: it keeps its facing.
    if (glm::length(look) > kNoDirection)
        targetRotation = math::LookRotation(look, math::Up);
}

void CharacterScript::OnCollisionEnter(const Collision& collision) {
    const int wall = LayerMask::NameToLayer("Wall");
    const int character = LayerMask::NameToLayer("Character");
    if (!collision.gameObject)
        return;
    const int layer = collision.gameObject->layer;
    const Vec3 rv = collision.relativeVelocity;
    // The test for 0 or more keeps a negative layer number from ever matching.
    if (layer == wall && wall >= 0) {
        // A relative velocity of (0, 2, -3) at the default 2.5 adds (0, 2.5, -7.5).
        addForce += Vec3(rv.x * wallCollisionMult, rv.y * 0.5f * wallCollisionMult,
                         rv.z * wallCollisionMult);
    } else if (layer == character && character >= 0) {
        // A fighter landing on another is thrown along the line, never upward.
        const float s = rv.z > 0.0f ? 1.0f : -1.0f;
        addForce +=
            Vec3(rv.x * charCollisionMult, 0.0f, (rv.z + std::abs(rv.y) * s) * charCollisionMult);
    }
}

void CharacterScript::Move(Vec3 direction) {
    if (EndScreen* end = EndScreen::Instance.Get(); end && end->Showed())
        return;
    if (Same(direction, Vec3(0.0f)))
        return;
    // Input with no walking part counts only if it reaches the jump zone, so a slight upward or a
    // downward push does nothing.
    if (direction.z == 0.0f && direction.y < startJumpZone)
        return;
    const Vec3 c = ClampLength(direction, 1.0f);
    if (c.y > startJumpZone && isGrounded)
        Jump();
    // Only the sign of z survives, so a half-pushed stick walks at full moveSpeed.
    const Vec3 m = math::Normalize(Vec3(0.0f, 0.0f, c.z));
    moveForce = m * moveSpeed;
    if (Animator* a = anim.Get()) {
        a->SetFloat("Move", 1.0f);
        // Gives 0 only when the step points at the opponent within the tolerance of Same; backing
        // away, or an opponent off the line, gives 1.
        a->SetInteger("SideMove", Same(m, enemyDirection) ? 0 : 1);
    }
}

void CharacterScript::Jump() {
    if (Health == 0.0f || !canJump || JumpSet())
        return;
    if (flow::AudioHelper* s = jumpSound.Get())
        s->Play();
    if (Animator* a = anim.Get()) {
        a->SetInteger("Rand", Random::Range(0, 3));
        a->SetBool("Jump", true);
    }
    // Assigned, not added, so what is left of an earlier jump does not make this one higher.
    jumpForce = math::Up * jumpImpulse;
    StartRoutine(C_JumpDelay());
}

Routine CharacterScript::C_JumpDelay() {
    canJump = false;
    co_await Seconds{1.0};
    canJump = true;
}

void CharacterScript::StartAttack() {
    if (!isGrounded || JumpSet())
        return;
    if (Animator* a = anim.Get()) {
        a->SetInteger("Rand", Random::Range(0, 3));
        a->SetBool("Attack", true);
    }
    // Set even without an animator. In that case no state exit calls EndAttack, and the creep goes
    // on until something else does.
    isAttacking = true;
}

void CharacterScript::EndAttack() {
    isAttacking = false;
    if (Animator* a = anim.Get())
        a->SetBool("Attack", false);
}

void CharacterScript::Die() {
    // Makes a second call harmless, as when both legs are cut: sounds, log line and routine run
    // once per death.
    if (Health == 0.0f)
        return;
    if (flow::AudioHelper* s = dieSound.Get())
        s->Play();
    if (SaberswordScript* s = Lightsaber.Get())
        s->Off();
    if (SaberswordScript* s = LeftLightsaber.Get())
        s->Off();
    Health = 0.0f;
    log::Info("Fighter down: {}", gameObject()->name);
    if (Rigidbody* body = rb.Get()) {
        body->collisionDetectionMode = CollisionDetectionMode::Discrete;
        // Together with the disabled collider this takes the dead figure's root out of the
        // physical fight.
        body->isKinematic = true;
    }
    if (SpringBone* s = springBone.Get())
        s->SetEnabled(false);
    if (Collider* c = controllerCollider.Get())
        c->SetEnabled(false);
    StartRoutine(C_DisableController());
}

Routine CharacterScript::C_DisableController() {
    // Leaves the animator running through one more physics step and frame before it stops.
    co_await NextPhysicsStep{};
    co_await NextFrame{};
    if (Animator* a = anim.Get())
        a->SetEnabled(false);
}

void CharacterScript::WinStateActive() {
    // jumpForce is left alone, so a winner in mid-air finishes the jump.
    moveForce = Vec3(0.0f);
    addForce = Vec3(0.0f);
    if (CameraScript* cam = CameraScript::Instance.Get())
        if (Camera* win = cam->GetCamToTarget(transform()))
            cam->SetToFakeCamera(win->transform());
    if (Animator* a = anim.Get()) {
        a->SetInteger("Rand", Random::Range(0, 3));
        a->SetTrigger("Win");
    }
}

void CharacterScript::BloodPlay(Vec3 position) {
    if (ParticleSystem* p = BloodParticle.Get()) {
        p->transform()->SetPosition(position);
        p->Play();
    }
}

void CharacterScript::SetItems(std::int32_t colorID) {
    SkinnedMeshRenderer* r = skinRenderer.Get();
    if (!r)
        return;
    std::shared_ptr<Material> skin = meta::Catalogues::SkinOf(colorID);
    if (!skin)
        return;
    // Only the first material slot is replaced; the others keep theirs.
    if (r->sharedMaterials.empty())
        r->sharedMaterials.push_back(std::move(skin));
    else
        r->sharedMaterials[0] = std::move(skin);
}

void CharacterScript::UpdateSabersword(std::int32_t weaponID) {
    // The old sabers go before the new weapon is looked up, so an unknown weaponID also leaves the
    // fighter unarmed.
    if (SaberswordScript* s = Lightsaber.Get())
        Object::Destroy(s->gameObject());
    Lightsaber.Reset();
    if (SaberswordScript* s = LeftLightsaber.Get())
        Object::Destroy(s->gameObject());
    LeftLightsaber.Reset();
    if (weaponID < 0)
        return;
    const meta::WeaponData* w = meta::Catalogues::SabersOf(weaponID);
    if (!w)
        return;
    // A weapon without its own override keeps the animation set already in use.
    if (w->animOvveride)
        if (Animator* a = anim.Get())
            a->SetController(w->animOvveride);
    // A missing prefab or hand slot just leaves that hand empty. The saber references are not
    // filled here; the copy is only told its owner and its side.
    auto arm = [this](const std::shared_ptr<Template>& prefab, Transform* slot, bool right) {
        if (!prefab || !slot)
            return;
        GameObject* copy = Instantiate(*prefab, slot);
        if (!copy)
            return;
        copy->transform()->SetLocalPosition(Vec3(0.0f));
        copy->transform()->SetLocalRotation(math::Identity);
        if (auto* saber = copy->GetComponent<SaberswordScript>())
            saber->SetOwner(this, right);
    };
    arm(w->SaberPrefab(), handSlot.Get(), true);
    arm(w->LeftSaberPrefab(), leftHandSlot.Get(), false);
}

void AnimStateBehavior::OnStateExit(Animator& animator, const AnimatorStateInfo&) {
    // Looks at the direct parent only, so the animator must sit exactly one level below the
    // fighter.
    Transform* parent = animator.transform()->parent();
    if (!parent)
        return;
    if (auto* c = parent->gameObject()->GetComponent<CharacterScript>())
        c->EndAttack();
}

}  // namespace sd::combat
