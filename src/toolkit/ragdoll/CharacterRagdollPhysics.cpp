/*
 * Builds a ragdoll copy of a skeleton, pairs its bones by name with the animated ones, and
 * switches the pairs between following the animation and falling freely. Build fills links, which
 * the other methods work on: enabling and disabling set the bodies' mode, LateUpdate copies the
 * poses, and DetachCollider removes links.
 */
#include "toolkit/ragdoll/CharacterRagdollPhysics.h"

#include "platform/core/GameObject.h"
#include "platform/core/Instantiate.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "toolkit/ragdoll/TransformExtensions.h"

namespace sd::toolkit {

namespace {

// The avatar's virtual input aggregate marks the object that carries the avatar's body.
bool CarriesAvatarInput(const GameObject& go) {
    // The base chain is walked too, so a component derived from the named type also counts.
    for (const auto& c : go.Components())
        for (const TypeInfo* t = c->GetTypeInfo(); t; t = t->base)
            if (t->name == "AvatarOverallInput")
                return true;
    return false;
}

void Subtree(Transform* t, std::vector<Transform*>& out) {
    // Hierarchy order without recursion: a deep skeleton cannot exhaust the stack.
    std::vector<Transform*> stack{t};
    while (!stack.empty()) {
        Transform* at = stack.back();
        stack.pop_back();
        out.push_back(at);
        // Pushed last to first, so the first child is popped next: for children A and B, A and all
        // below it come out before B.
        for (int i = at->childCount() - 1; i >= 0; --i) stack.push_back(at->GetChild(i));
    }
}

}  // namespace

void RagdollLink::SetKinematic(bool isKinematic, const Vec3& StartVelocity,
                               bool disableKinematicCollider) {
    // Inside this struct the plain names Rigidbody and Collider mean the members, so the types
    // need the sd:: prefix.
    sd::Rigidbody* body = Rigidbody.Get();
    if (!body)
        return;
    body->isKinematic = isKinematic;
    body->SetVelocity(StartVelocity);
    if (sd::Collider* c = Collider.Get())
        c->SetEnabled(!(isKinematic && disableKinematicCollider));
}

void CharacterRagdollPhysics::Awake() {
    Build();
}

void CharacterRagdollPhysics::Build() {
    RootRigidbody.Reset();
    for (Transform* t = transform(); t; t = t->parent()) {
        if (CarriesAvatarInput(*t->gameObject())) {
            RootRigidbody = Ref<Rigidbody>(t->gameObject()->GetComponent<Rigidbody>());
            // The nearest marked object decides, even if it has no body; the release speed is then
            // zero.
            break;
        }
    }
    if (!ragdollInstance && RagdollPrefab) {
        GameObject* copy = Instantiate(*RagdollPrefab, transform());
        copy->SetActive(true);
        ragdollInstance = Ref<GameObject>(copy);
    }
    // Cleared before the early return, so an incomplete set-up leaves no links to old bones.
    links.clear();
    GameObject* instance = ragdollInstance.Get();
    Transform* ragdollRoot =
        instance ? TransformExtensions::FindByPath(instance->transform(), RagdollRootBonePath)
                 : nullptr;
    if (!ragdollRoot || !AnimatorRootBone)
        return;
    std::vector<Transform*> ragdollBones, animatedBones;
    Subtree(ragdollRoot, ragdollBones);
    Subtree(AnimatorRootBone.Get(), animatedBones);
    for (Transform* bone : ragdollBones) {
        for (Transform* animated : animatedBones) {
            if (animated->gameObject()->name != bone->gameObject()->name)
                continue;
            links.push_back({Ref<Transform>(animated), Ref<Transform>(bone),
                             Ref<Rigidbody>(bone->gameObject()->GetComponent<Rigidbody>()),
                             Ref<Collider>(bone->gameObject()->GetComponent<Collider>())});
            // The first animated bone of that name in hierarchy order wins. A ragdoll bone without
            // a namesake gets no link and is not driven.
            break;
        }
    }
}

void CharacterRagdollPhysics::ResetRagdoll() {
    if (GameObject* old = ragdollInstance.Get())
        Object::Destroy(old);
    // Build makes a new copy only while this reference is empty.
    ragdollInstance.Reset();
    Build();
    // The new links have not been given a mode yet, so the one matching the enabled state is
    // applied.
    EnableRagdoll(!isActiveAndEnabled());
}

void CharacterRagdollPhysics::OnEnable() {
    EnableRagdoll(false);
}

void CharacterRagdollPhysics::OnDisable() {
    EnableRagdoll(true);
}

void CharacterRagdollPhysics::EnableRagdoll(bool active) {
    const Vec3 v = RootRigidbody ? RootRigidbody->velocity() : Vec3(0.0f);
    for (RagdollLink& link : links) link.SetKinematic(!active, v, DisableCollidersWhenKinematic);
}

void CharacterRagdollPhysics::DetachCollider(Collider* collider) {
    if (!collider)
        return;
    Transform* cut = collider->transform();
    std::erase_if(links, [cut](RagdollLink& link) {
        Transform* bone = link.RagdollBone.Get();
        if (!bone || !bone->IsChildOf(cut))
            return false;
        // The bone is released with its collider on before its link goes; without a link, later
        // mode switches and LateUpdate no longer reach it.
        link.SetKinematic(false, Vec3(0.0f), false);
        return true;
    });
}

void CharacterRagdollPhysics::LateUpdate() {
    // Links run parent before child, so a child moved along with its parent is then set to its own
    // world pose.
    for (const RagdollLink& link : links) {
        Transform* animated = link.AnimatorBone.Get();
        Transform* bone = link.RagdollBone.Get();
        if (animated && bone)
            bone->SetPositionAndRotation(animated->position(), animated->rotation());
    }
}

}  // namespace sd::toolkit
