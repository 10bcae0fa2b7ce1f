#include "AnimFixture.h"
#include "platform/anim/SpringBone.h"
#include "platform/core/Transform.h"

namespace sd::test {
namespace {

bool IsRest(const Transform* t) {
    return math::Angle(t->localRotation(), math::Identity) < 1e-3f;
}

/// Figure / Hair0 / Hair1 / Hair2 / Hair3: a strand sticking out sideways, 1 unit per bone.
class SpringBoneTest : public AnimTest {
protected:
    SpringBoneTest() {
        figure = GameObject::Create("Figure");
        Transform* parent = figure->transform();
        for (int i = 0; i < 4; ++i) {
            hair[i] = GameObject::Create("Hair" + std::to_string(i), parent)->transform();
            if (i > 0)
                hair[i]->SetLocalPosition(Vec3(1.0f, 0.0f, 0.0f));
            parent = hair[i];
        }
        spring = figure->AddComponent<SpringBone>();
        spring->roots.emplace_back(hair[0]);
        spring->stiffness = 0.05f;
        spring->damping = 0.2f;
    }

    GameObject* figure = nullptr;
    Transform* hair[4] = {};
    SpringBone* spring = nullptr;
};

TEST_F(SpringBoneTest, GravityBendsTheStrandButNotTheExcludedSubtree) {
    spring->gravity = Vec3(0.0f, -10.0f, 0.0f);
    world.StepFrames(30);
    EXPECT_LT(hair[3]->position().y, -0.1f);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(IsRest(hair[i])) << i;

    // The hand holding the saber is added at run time: it and what it holds come back to the
    // animated pose in the next frame and stay there.
    spring->AddExclusion(hair[2]);
    spring->AddExclusion(hair[2]);  // repeats are harmless
    world.StepFrames(30);
    EXPECT_TRUE(IsRest(hair[2]));
    EXPECT_TRUE(IsRest(hair[3]));
    EXPECT_TRUE(IsRest(hair[1]));  // now the end of the strand: nothing below it to swing
    EXPECT_FALSE(IsRest(hair[0]));
    EXPECT_NEAR(glm::length(hair[3]->position() - hair[2]->position()), 1.0f, 1e-4f);
}

TEST_F(SpringBoneTest, InertiaMakesTheStrandLagAndStiffnessBringsItBack) {
    for (int i = 0; i < 5; ++i) {
        figure->transform()->Translate(Vec3(0.0f, 0.0f, 0.5f));
        world.StepFrames(1);
    }
    // Dragged along +Z, the tip trails behind.
    EXPECT_LT(hair[3]->position().z - figure->transform()->position().z, -0.05f);
    world.StepFrames(300);
    EXPECT_NEAR(hair[3]->position().z - figure->transform()->position().z, 0.0f, 0.01f);
    // Bones keep their lengths throughout.
    EXPECT_NEAR(glm::length(hair[3]->position() - hair[0]->position()), 3.0f, 1e-3f);
}

TEST_F(SpringBoneTest, DisablingPutsTheAnimatedPoseBackAndStopsTheMotion) {
    spring->gravity = Vec3(0.0f, -10.0f, 0.0f);
    world.StepFrames(10);
    ASSERT_FALSE(IsRest(hair[0]));
    spring->SetEnabled(false);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(IsRest(hair[i])) << i;
    world.StepFrames(10);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(IsRest(hair[i])) << i;
    EXPECT_NEAR(hair[3]->position().y, 0.0f, 1e-5f);
}

TEST_F(SpringBoneTest, AddExclusionKeepsEachBoneOnceAndDropsGoneOnes) {
    spring->AddExclusion(hair[1]);
    spring->AddExclusion(hair[1]);
    spring->AddExclusion(hair[2]);
    spring->AddExclusion(nullptr);
    EXPECT_EQ(spring->exclusions.size(), 2u);
    Object::Destroy(hair[2]->gameObject());
    world.StepFrames(1);
    spring->AddExclusion(hair[1]);
    ASSERT_EQ(spring->exclusions.size(), 1u);
    EXPECT_EQ(spring->exclusions[0].Get(), hair[1]);
}

TEST_F(SpringBoneTest, ExcludedRootIsLeftAlone) {
    spring->gravity = Vec3(0.0f, -10.0f, 0.0f);
    spring->exclusions.emplace_back(hair[0]);
    world.StepFrames(20);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(IsRest(hair[i])) << i;
}

}  // namespace
}  // namespace sd::test
