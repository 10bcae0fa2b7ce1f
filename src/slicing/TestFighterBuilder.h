#pragma once
/// TestFighterBuilder: a fighter fit for the cut, built in code rather than loaded from a model:
/// the bodies' 21 bones plus upper chest, jaw and fingers, a closed skinned mesh of one capsule
/// per bone, a kinematic ragdoll with "Leg" tags, posed off its bind pose. The cut test scene
/// stands one in front of the player and the slicing tests cut them. Main thread only.

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "slicing/SkeletonMeshSlicer.h"
#include "slicing/SliceVictim.h"
#include "slicing/SliceWeapon.h"

namespace sd::slicing {

struct TestFighterOptions {
    int triangles = 10000;     ///< about this many triangles in the body mesh
    bool legTags = true;       ///< "Leg" on hips, upper and lower legs, feet
    bool posed = true;         ///< arms lowered, a knee and the spine turned
    bool helmet = false;       ///< a second renderer weighting only the head
    bool weapon = false;       ///< a SliceWeapon held in the right hand
    bool outsideBone = false;  ///< a skinning bone outside the root drives the right fingers
    bool asynchronous = true;
    /// Adds the victim component (the caller picks its type); default a plain SliceVictim.
    std::function<SliceVictim*(GameObject*)> victim;
    /// Adds the held weapon's component; default a plain SliceWeapon.
    std::function<SliceWeapon*(GameObject*)> weaponType;
};

struct TestFighter {
    GameObject* root = nullptr;
    SkeletonMeshSlicer* slicer = nullptr;
    SliceVictim* victim = nullptr;
    SkinnedMeshRenderer* body = nullptr;
    SkinnedMeshRenderer* helmet = nullptr;
    GameObject* weapon = nullptr;
    std::unordered_map<std::string, Transform*> bones;
    Transform* Bone(const std::string& name) const { return bones.at(name); }
};

/// A static floor collider whose top is at y = 0.
GameObject* MakeTestFloor();
/// The bind poses of `bones` as they stand now, for a mesh drawn by `renderer`: what makes the
/// current pose the mesh's rest pose.
std::vector<Mat4> BindPoses(const std::vector<Ref<Transform>>& bones, const Transform* renderer);
/// A fighter standing at `at` (its feet on y = at.y), named "Fighter".
TestFighter BuildTestFighter(const TestFighterOptions& options, Vec3 at = Vec3(0.0f));

}  // namespace sd::slicing
