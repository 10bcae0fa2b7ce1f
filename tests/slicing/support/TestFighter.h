#pragma once
// A fighter fit for the cut, built in code: the bodies' 21 bones plus upper chest, jaw and
// fingers, a closed skinned mesh of one capsule per bone, a kinematic ragdoll with "Leg" tags,
// posed off its bind pose and standing on a floor; and skinned tubes of N bones.

#include <functional>
#include <string>
#include <unordered_map>

#include "platform/core/GameObject.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "slicing/SkeletonMeshSlicer.h"
#include "slicing/SliceVictim.h"

namespace sd::test {

struct FighterOptions {
    int triangles = 10000;     ///< about this many triangles in the body mesh
    bool legTags = true;       ///< "Leg" on hips, upper and lower legs, feet
    bool posed = true;         ///< arms lowered, a knee and the spine turned
    bool helmet = false;       ///< a second renderer weighting only the head
    bool weapon = false;       ///< a SliceWeapon held in the right hand
    bool outsideBone = false;  ///< a skinning bone outside the root drives the right fingers
    bool asynchronous = true;
    /// Adds the victim component (the test picks its type); default a plain SliceVictim.
    std::function<slicing::SliceVictim*(GameObject*)> victim;
};

struct TestFighter {
    GameObject* root = nullptr;
    slicing::SkeletonMeshSlicer* slicer = nullptr;
    slicing::SliceVictim* victim = nullptr;
    SkinnedMeshRenderer* body = nullptr;
    SkinnedMeshRenderer* helmet = nullptr;
    GameObject* weapon = nullptr;
    std::unordered_map<std::string, Transform*> bones;
    Transform* Bone(const std::string& name) const { return bones.at(name); }
};

/// A static floor whose top is at y = 0.
GameObject* MakeFloor();
/// A fighter standing at `at` (its feet on y = at.y).
TestFighter MakeFighter(const FighterOptions& options, Vec3 at = Vec3(0.0f));
/// A skinned tube standing up from `at`: a chain of `boneCount` bones, each with a capsule
/// collider and a kinematic body, about `triangles` triangles.
TestFighter MakeTube(int boneCount, int triangles = 10000, Vec3 at = Vec3(0.0f));

}  // namespace sd::test
