// A collider's own material copy, rays against one collider, and the time of the last step.
#include "physics/PhysicsFixture.h"
#include "platform/physics/PhysicsMaterial.h"

namespace sd::test {
namespace {

TEST_F(PhysicsTest, OwnMaterialIsACopyMadeOnceAndNamedAfterTheShared) {
    auto rubber = std::make_shared<PhysicsMaterial>();
    rubber->name = "Rubber";
    rubber->bounciness = 0.8f;
    GameObject* a = Make("A", {0, 0, 0});
    auto* ca = a->AddComponent<BoxCollider>();
    ca->sharedMaterial = rubber;
    PhysicsMaterial& own = ca->material();
    EXPECT_EQ(own.name, "Rubber (Instance)");
    EXPECT_FLOAT_EQ(own.bounciness, 0.8f);
    own.bounciness = 0.1f;  // this collider alone
    EXPECT_FLOAT_EQ(rubber->bounciness, 0.8f);
    EXPECT_EQ(&ca->material(), &own);
    EXPECT_EQ(ca->sharedMaterial.get(), &own);
    // None shared: a copy of the default. A collider copied with its instance gets its own,
    // still named after the asset.
    GameObject* b = Make("B", {3, 0, 0});
    auto* cb = b->AddComponent<BoxCollider>();
    EXPECT_EQ(cb->material().name, "Default (Instance)");
    cb->sharedMaterial = ca->sharedMaterial;
    EXPECT_EQ(cb->material().name, "Rubber (Instance)");
    EXPECT_NE(&cb->material(), &own);
}

TEST_F(PhysicsTest, ColliderRaycastSeesOnlyThatColliderTriggersIncluded) {
    GameObject* front = Make("Front", {0, 0, 2});
    front->AddComponent<BoxCollider>();
    GameObject* back = Make("Back", {0, 0, 5});
    auto* volume = back->AddComponent<BoxCollider>();
    volume->isTrigger = true;
    RaycastHit hit;
    ASSERT_TRUE(volume->Raycast(Ray{{0, 0, 0}, {0, 0, 1}}, hit, 10.0f));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    EXPECT_EQ(hit.collider, volume);
    EXPECT_FALSE(volume->Raycast(Ray{{0, 0, 0}, {0, 0, 1}}, hit, 4.0f));
    EXPECT_FALSE(volume->Raycast(Ray{{0, 0, 0}, {0, 1, 0}}, hit, 10.0f));
}

TEST_F(PhysicsTest, FixedTimeIsTheGameTimeOfTheLatestStep) {
    // Frames of 0.02 s, steps of 0.02 s: one step a frame.
    EXPECT_EQ(Time::fixedTime, 0.0);
    Steps(3);
    EXPECT_NEAR(Time::fixedTime, 0.06, 1e-6);
    EXPECT_NEAR(Time::time - Time::fixedTime, 0.0, 1e-6);
    Time::fixedDeltaTime = 0.05f;  // now a step every two or three frames
    Steps(1);
    EXPECT_NEAR(Time::fixedTime, 0.06, 1e-6);
    EXPECT_GT(Time::time - Time::fixedTime, 0.0);
    Steps(2);
    EXPECT_NEAR(Time::fixedTime, 0.11, 1e-6);
    EXPECT_LT(Time::time - Time::fixedTime, 0.05);
}

}  // namespace
}  // namespace sd::test
