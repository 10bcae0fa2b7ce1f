#pragma once
/// CharacterRagdollPhysics: a physical copy of an avatar's skeleton. While the component is
/// enabled the copy's bones are kinematic and follow the animated bones after every frame;
/// disabling it lets the copy fall limp with the avatar's speed. Bones cut away with
/// `DetachCollider` stay free for good. Main thread only.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Math.h"

namespace sd {
class Collider;
class GameObject;
class Rigidbody;
class Transform;
}  // namespace sd

namespace sd::toolkit {

/// One animated bone and the ragdoll bone that follows it.
struct RagdollLink {
    Ref<Transform> AnimatorBone;
    Ref<Transform> RagdollBone;
    /// The ragdoll bone's body and collider; may be empty.
    Ref<sd::Rigidbody> Rigidbody;
    Ref<sd::Collider> Collider;

    /// Only with a body: sets its kinematic flag and velocity (metres per second), and its
    /// collider's enabled flag unless it is kinematic and `disableKinematicCollider` says off.
    void SetKinematic(bool isKinematic, const Vec3& StartVelocity, bool disableKinematicCollider);
};

class CharacterRagdollPhysics : public Behaviour {
public:
    /// The template of the ragdoll skeleton (bones named like the animated ones).
    Ref<GameObject> RagdollPrefab;
    /// The copy in use, a child of this object; a scene may hold it ready-made.
    Ref<GameObject> ragdollInstance;
    /// From the copy to its root bone (see TransformExtensions::FindByPath).
    std::string RagdollRootBonePath;
    /// The animated skeleton's root bone.
    Ref<Transform> AnimatorRootBone;
    /// Kinematic bones have their colliders off (on: they can still be hit while animated).
    bool DisableCollidersWhenKinematic = true;
    std::vector<RagdollLink> links;
    /// The avatar's body, whose speed a released ragdoll keeps; may be empty.
    Ref<Rigidbody> RootRigidbody;

    /// Destroys the copy and builds the links again from a new one.
    void ResetRagdoll();
    /// True: physical bones; false: kinematic bones following the animation.
    void EnableRagdoll(bool active);
    /// Frees for good every linked bone at or below the collider's object.
    void DetachCollider(Collider* collider);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    void Build();
};

}  // namespace sd::toolkit
