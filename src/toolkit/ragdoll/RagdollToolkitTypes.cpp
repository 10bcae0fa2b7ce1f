/*
 * Enters the ragdoll and dismemberment types in the type registry, with the fields and methods
 * that can be reached by name. Plain data types go in as records, the components as Behaviours.
 * The name strings are separate from the C++ identifiers, so renaming a member leaves its
 * registered name alone, while changing a string breaks whatever refers to the old one.
 */
#include "toolkit/ragdoll/RagdollToolkitTypes.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeBuilder.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Rigidbody.h"
#include "toolkit/ragdoll/CharacterRagdollPhysics.h"
#include "toolkit/ragdoll/JointDismemberPhysics.h"
#include "toolkit/ragdoll/RagdollDismembermentVisual.h"
#include "toolkit/ragdoll/ToolkitPhysicsDemo.h"

namespace sd::toolkit {

void RegisterRagdollToolkitTypes() {
    // A second world in one run registers again; the fields must not be listed twice.
    static bool done = false;
    // The flag lasts for the whole process and is set before the registrations start, so a later
    // call returns without touching the registry.
    if (done)
        return;
    done = true;
    auto& r = TypeRegistry::Get();
    // A record: it has no Behaviour base and is held as data, not added to an object.
    r.AddRecord<RagdollLink>("RagdollLink")
        .Field("AnimatorBone", &RagdollLink::AnimatorBone)
        .Field("RagdollBone", &RagdollLink::RagdollBone)
        .Field("Rigidbody", &RagdollLink::Rigidbody)
        .Field("Collider", &RagdollLink::Collider);
    r.Add<CharacterRagdollPhysics, Behaviour>("CharacterRagdollPhysics")
        .Field("RagdollPrefab", &CharacterRagdollPhysics::RagdollPrefab)
        .Field("ragdollInstance", &CharacterRagdollPhysics::ragdollInstance)
        .Field("RagdollRootBonePath", &CharacterRagdollPhysics::RagdollRootBonePath)
        .Field("AnimatorRootBone", &CharacterRagdollPhysics::AnimatorRootBone)
        .Field("DisableCollidersWhenKinematic",
               &CharacterRagdollPhysics::DisableCollidersWhenKinematic)
        .Method("ResetRagdoll", &CharacterRagdollPhysics::ResetRagdoll)
        .Method("EnableRagdoll", &CharacterRagdollPhysics::EnableRagdoll);

    r.Add<JointDismemberPhysics, Behaviour>("JointDismemberPhysics")
        .Field("breakForce", &JointDismemberPhysics::breakForce)
        .Field("breakTorque", &JointDismemberPhysics::breakTorque)
        .Method("BreakJoint", &JointDismemberPhysics::BreakJoint);
    // Kept in a variable because its one handler is bound through a helper that takes the type
    // entry, not by a chained `Method`.
    auto cut = r.Add<CollisionDismembermentPhysics, Behaviour>("CollisionDismembermentPhysics");
    BindCollisionHandler(cut, "Dismember", &CollisionDismembermentPhysics::Dismember);

    // Lists the editor-like flags along with the box and effect settings, so they are reachable by
    // name too.
    r.AddRecord<BodyFragment>("BodyFragment")
        .Field("ShowWireframe", &BodyFragment::ShowWireframe)
        .Field("ShowProperties", &BodyFragment::ShowProperties)
        .Field("Name", &BodyFragment::Name)
        .Field("bone", &BodyFragment::bone)
        .Field("BoundsDetails", &BodyFragment::BoundsDetails)
        .Field("Position", &BodyFragment::Position)
        .Field("Rotation", &BodyFragment::Rotation)
        .Field("Size", &BodyFragment::Size)
        .Field("BoneEffect", &BodyFragment::BoneEffect)
        .Field("BoneEffectDetails", &BodyFragment::BoneEffectDetails)
        .Field("BoneEffectPosition", &BodyFragment::BoneEffectPosition)
        .Field("BoneEffectRotation", &BodyFragment::BoneEffectRotation)
        .Field("BoneEffectSize", &BodyFragment::BoneEffectSize)
        .Field("BoneParentEffect", &BodyFragment::BoneParentEffect)
        .Field("BoneParentEffectDetails", &BodyFragment::BoneParentEffectDetails)
        .Field("BoneParentEffectPosition", &BodyFragment::BoneParentEffectPosition)
        .Field("BoneParentEffectRotation", &BodyFragment::BoneParentEffectRotation)
        .Field("BoneParentEffectSize", &BodyFragment::BoneParentEffectSize)
        .Field("color", &BodyFragment::color)
        .Field("SkinnedMeshes", &BodyFragment::SkinnedMeshes);
    // Only the event, the fragment list and Dismember are listed. The queue, the selection mask
    // and `isInitialized` are working state and stay out.
    r.Add<RagdollDismembermentVisual, Behaviour>("RagdollDismembermentVisual")
        .Field("OnDismemberCompleted", &RagdollDismembermentVisual::OnDismemberCompleted)
        .Field("Fragments", &RagdollDismembermentVisual::Fragments)
        .Method("Dismember", &RagdollDismembermentVisual::Dismember);
    // Registered by name alone: it builds its hall in code and exposes no fields here.
    r.Add<ToolkitPhysicsDemo, Behaviour>("ToolkitPhysicsDemo");
}

}  // namespace sd::toolkit
