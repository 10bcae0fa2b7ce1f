/*
 * Turns blade contacts into cuts. OnTriggerEnter sorts a contact by layer: another saber only
 * clashes, while a fighter's collider leads to TrySlice, which cuts at once in plane mode and
 * otherwise starts C_Slice. That routine notes where the blade is, waits, cuts along the plane
 * swept in between and then pushes the loose parts away. Until Off drops the saber, FollowHand
 * keeps it at the local pose SetOwner recorded, so SetOwner must run once the saber is already
 * placed in the hand.
 */
#include "combat/SaberswordScript.h"

#include <algorithm>

#include "combat/CharacterScript.h"
#include "flow/AudioHelper.h"
#include "flow/MainScript.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/haptics/Haptics.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TrailRenderer.h"
#include "slicing/SkeletonMeshSlicer.h"

namespace sd::combat {
namespace {

using slicing::SkeletonMeshSlicer;

// A squared length: a blade that moved less than 0.00001 units counts as still.
constexpr float kSameSq = 1e-10f;
// Loose parts this close to the cut are pushed apart.
constexpr float kPushRadius = 4.0f;

// Takes a waiting cut off the saber's list when its routine ends, however it ends.
struct PendingMark {
    Ref<SaberswordScript> saber;
    // Points into the saber itself, so Release tests `saber` before touching it; the routine may
    // end after the saber is gone.
    std::vector<std::uint64_t>* list;
    std::uint64_t collider;
    bool held = true;
    void Release() {
        if (held && saber && collider != 0)
            if (auto it = std::find(list->begin(), list->end(), collider); it != list->end())
                list->erase(it);
        // Makes a second call harmless: the destructor must not remove an entry that a newer cut
        // has since added for the same collider.
        held = false;
    }
    ~PendingMark() { Release(); }
};

}  // namespace

void SaberswordScript::Awake() {
    hitColliders.clear();
    for (Collider* c : gameObject()->GetComponents<Collider>()) hitColliders.emplace_back(c);
    rb = GetComponent<Rigidbody>();
}

void SaberswordScript::Start() {
    StartRoutine(C_Ready());
}

Routine SaberswordScript::C_Ready() {
    // A saber just put into a hand does not cut in its first frame and physics step.
    co_await NextFrame{};
    co_await NextPhysicsStep{};
    isReady = true;
}

void SaberswordScript::SetOwner(CharacterScript* owner, bool right) {
    Owner = owner;
    if (!owner)
        return;
    (right ? owner->Lightsaber : owner->LeftLightsaber) = this;
    // A saber without a parent does not count as held: FollowHand leaves it alone and its trail
    // stays off.
    held_ = transform()->parent() != nullptr;
    heldPosition_ = transform()->localPosition();
    heldRotation_ = transform()->localRotation();
}

void SaberswordScript::FollowHand() {
    // The held body is dynamic so that its triggers meet the fighters' kinematic body parts,
    // and frozen so that nothing pushes it; but a frozen body does not go along when the
    // fighter's own body moves it, so the hand puts it back before each step and each picture.
    if (!held_)
        return;
    Transform* t = transform();
    if (t->localPosition() != heldPosition_ || t->localRotation() != heldRotation_)
        t->SetLocalPose(heldPosition_, heldRotation_, t->localScale());
}

void SaberswordScript::FixedUpdate() {
    FollowHand();
}

void SaberswordScript::LateUpdate() {
    FollowHand();
    UpdateTrail();
}

void SaberswordScript::UpdateTrail() {
    TrailRenderer* t = trail.Get();
    if (!t)
        return;
    const CharacterScript* owner = Owner.Get();
    const bool swinging = held_ && owner && owner->isAttacking;
    if (t->emitting != swinging)
        t->emitting = swinging;
}

void SaberswordScript::OnTriggerEnter(Collider& other) {
    if (!isReady)
        return;
    const int saberLayer = LayerMask::NameToLayer("Saber");
    const int ragdollLayer = LayerMask::NameToLayer("Ragdoll");
    const int characterLayer = LayerMask::NameToLayer("Character");
    GameObject* go = other.gameObject();
    const int layer = go->layer;
    // The test for a negative number keeps an undefined layer name from matching; the two layers
    // below are guarded the same way.
    if (layer == saberLayer && saberLayer >= 0) {
        if (ParticleSystem* p = saberColisionParticle.Get())
            p->Play();
        if (flow::AudioHelper* s = clashSound.Get())
            s->Play();
        return;
    }
    // A ragdoll part sits below its slicer and a character collider above it, hence the opposite
    // search directions.
    SkeletonMeshSlicer* target = nullptr;
    if (layer == ragdollLayer && ragdollLayer >= 0)
        target = go->GetComponentInParent<SkeletonMeshSlicer>(true);
    else if (layer == characterLayer && characterLayer >= 0)
        target = go->GetComponentInChildren<SkeletonMeshSlicer>(true);
    else
        return;
    if (!target)
        return;
    CharacterScript* owner = Owner.Get();
    if (owner && owner->slicer.Get() == target)
        return;
    const std::uint64_t id = other.GetInstanceID();
    if (std::find(pendingColliders_.begin(), pendingColliders_.end(), id) !=
        pendingColliders_.end())
        return;
    // Hands the collider to C_Slice by way of TrySlice, which takes only the slicer. Zero means no
    // known collider, and such a cut is not entered in the waiting list.
    hitCollider_ = id;
    TrySlice(target);
    hitCollider_ = 0;
}

void SaberswordScript::TrySlice(SkeletonMeshSlicer* target) {
    if (!target)
        return;
    if (slicing::SliceVictim* v = target->character.Get(); v && !v->IsAlive())
        return;
    if (!planeMode) {
        StartRoutine(C_Slice(Ref<SkeletonMeshSlicer>(target), hitCollider_));
        return;
    }
    target->RobSlice(transform()->up(), transform()->position());
}

Vec3 SaberswordScript::CutNormal(Vec3 d, Vec3 up) {
    if (glm::dot(d, d) < kSameSq)
        d = math::Right;
    Vec3 n = math::Normalize(glm::cross(d, up));
    // A swing along the blade, or a still blade lying along world x, spans no plane.
    if (n == Vec3(0.0f))
        n = math::Normalize(glm::cross(math::Right, up));
    if (n == Vec3(0.0f))
        n = Vec3(0.0f, 0.0f, 1.0f);
    // Gives opposite swings the same normal. With the blade along z, a swing towards +x yields (0,
    // -1, 0), flipped here to (0, 1, 0), which a swing towards -x yields directly.
    if (n.y < 0.0f)
        n = -n;
    return n;
}

Routine SaberswordScript::C_Slice(Ref<SkeletonMeshSlicer> target, std::uint64_t collider) {
    PendingMark mark{Ref<SaberswordScript>(this), &pendingColliders_, collider};
    if (collider != 0)
        pendingColliders_.push_back(collider);
    Haptics::Instance().LightImpact();
    Transform* blade = bladeTransform ? bladeTransform.Get() : transform();
    const Vec3 oldBladePos = blade->position();
    co_await Seconds{waitTime};
    co_await NextPhysicsStep{};
    // Released before the cut, not at the end of the routine: switching the colliders off and on
    // below reports the same overlaps again, and a collider still listed would be ignored.
    mark.Release();

    // The victim may have gone while the swing went on.
    SkeletonMeshSlicer* slicer = target.Get();
    if (!slicer || !slicer->character)
        co_return;
    blade = bladeTransform ? bladeTransform.Get() : transform();
    if (flow::AudioHelper* s = attackSound.Get())
        s->Play();
    const Vec3 now = blade->position();
    const Vec3 normal = CutNormal(now - oldBladePos, transform()->up());
    // The cut passes through the middle of the path: a blade along z going from (0, 1, 0) to (2,
    // 1, 0) cuts level at height 1, through (1, 1, 0).
    const Vec3 midPos = oldBladePos + (now - oldBladePos) * 0.5f;
    auto* victim = dynamic_cast<CharacterScript*>(slicer->character.Get());
    log::Info("Saber cut: {} normal ({:.3f}, {:.3f}, {:.3f}) point ({:.2f}, {:.2f}, {:.2f})",
              slicer->character->gameObject()->name, normal.x, normal.y, normal.z, midPos.x,
              midPos.y, midPos.z);
    slicer->RobSlice(normal, midPos);
    if (victim)
        victim->BloodPlay(midPos);
    if (Transform* plane = DebugPlane.Get()) {
        plane->SetPosition(now);
        plane->SetRotation(math::FromToRotation(math::Up, normal));
    }
    // The physics world tells the blade of its current overlaps again, as new entries.
    for (const Ref<Collider>& c : hitColliders) {
        if (Collider* col = c.Get()) {
            col->SetEnabled(false);
            col->SetEnabled(true);
        }
    }
    co_await NextFrame{};
    co_await NextPhysicsStep{};
    const float force = flow::MainScript::Instance ? flow::MainScript::Instance->forceOnCut : 2.0f;
    ApplyPlaneForceToAllBones(force, midPos, normal);
}

void SaberswordScript::ApplyPlaneForceToAllBones(float forceMag, Vec3 position, Vec3 normal) {
    const int ragdoll = LayerMask::GetMask({"Ragdoll"});
    for (Collider* c : Physics::OverlapSphere(position, kPushRadius, ragdoll)) {
        Rigidbody* body = c->attachedRigidbody();
        if (!body || body->isKinematic)
            continue;
        // Only the side of the plane matters, as the length is normalised away. For a level cut at
        // height 1, a body at 1.5 is pushed up and one at 0.7 down, with equal impulse.
        const Vec3 along = normal * glm::dot(body->position() - position, normal);
        body->AddForce(math::Normalize(along) * forceMag, ForceMode::Impulse);
    }
}

void SaberswordScript::Off() {
    Transform* holder = nullptr;
    if (CharacterScript* owner = Owner.Get())
        if (slicing::SkeletonMeshSlicer* s = owner->slicer.Get())
            holder = s->cutOffParts.Get();
    // Cleared before the parent changes; otherwise FollowHand would force the old hand pose onto
    // the blade under its new parent.
    held_ = false;
    // Keeps the world pose, so the blade starts falling from where the hand held it; without a
    // holder it goes to the scene root.
    transform()->SetParent(holder, true);
    if (Rigidbody* body = rb.Get()) {
        body->constraints = RigidbodyConstraints::None;
        body->isKinematic = false;
        body->gameObject()->layer = std::max(0, LayerMask::NameToLayer("Default"));
    } else {
        gameObject()->layer = std::max(0, LayerMask::NameToLayer("Default"));
    }
    for (const Ref<Collider>& c : hitColliders)
        if (Collider* col = c.Get())
            col->isTrigger = false;
    // Cuts still waiting end with the drop, and the emptied list leaves no collider marked as
    // waiting.
    StopAllRoutines();
    pendingColliders_.clear();
    // A dropped blade goes quiet and leaves no ribbon back to the hand it fell from.
    if (AudioSource* hum = humSound.Get())
        hum->Stop();
    if (TrailRenderer* t = trail.Get()) {
        t->emitting = false;
        t->Clear();
    }
}

}  // namespace sd::combat
