#pragma once
// The slicing tests' fighters: the game's code-built fighter (slicing/TestFighterBuilder.h),
// a floor, and skinned tubes of N bones.

#include "slicing/TestFighterBuilder.h"

namespace sd::test {

using FighterOptions = slicing::TestFighterOptions;
using TestFighter = slicing::TestFighter;

/// A static floor whose top is at y = 0.
GameObject* MakeFloor();
/// A fighter standing at `at` (its feet on y = at.y).
TestFighter MakeFighter(const FighterOptions& options, Vec3 at = Vec3(0.0f));
/// A skinned tube standing up from `at`: a chain of `boneCount` bones, each with a capsule
/// collider and a kinematic body, about `triangles` triangles.
TestFighter MakeTube(int boneCount, int triangles = 10000, Vec3 at = Vec3(0.0f));

}  // namespace sd::test
