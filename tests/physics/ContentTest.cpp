// Physics components in scene data and in copies.
#include "physics/PhysicsFixture.h"
#include "platform/core/ContentLoader.h"
#include "platform/core/Instantiate.h"
#include "platform/core/Scene.h"

namespace sd::test {
namespace {

// Loads a parent and child joined by a reference, copies the pair before any step has run, and
// puts both through the same checks. A field or reference lost in the copy then fails on the
// loop's second pass.
TEST_F(PhysicsTest, ScenesCarryPhysicsComponentsAndCopiesKeepThemWorking) {
    const char* text = R"({"objects": [
      {"id": 1, "name": "Root", "layer": "Character", "components": [
        {"type": "Rigidbody", "fields": {"mass": 3, "isKinematic": false, "constraints": "FreezeRotation",
                                         "collisionDetectionMode": "ContinuousDynamic"}},
        {"type": "CapsuleCollider", "fields": {"radius": 0.25, "height": 1.5, "direction": 1, "centre": [0, 0.75, 0]}}
      ], "children": [
        {"id": 2, "name": "Hand", "transform": {"position": [0, 1, 0.5]}, "components": [
          {"type": "Rigidbody", "fields": {"mass": 0.5}},
          {"type": "SphereCollider", "fields": {"radius": 0.1, "isTrigger": true}},
          {"type": "CharacterJoint", "fields": {"connectedBody": {"ref": 1}, "swing1Limit": 30, "breakForce": 500}}
        ]}
      ]}
    ]})";
    auto result = ContentLoader::BuildFromText(text, "test.json");
    ASSERT_EQ(result.errors, 0);
    ASSERT_EQ(result.roots.size(), 1u);
    // The root is moved out of the result into the scene, so only the returned pointer may be used
    // from here on.
    GameObject* root = world->Scenes().GetActiveScene()->AddRoot(std::move(result.roots[0]));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->layer, LayerMask::NameToLayer("Character"));
    GameObject* copy = Instantiate(*root);
    // Five metres aside, the two capsules of radius 0.25 cannot touch, and a ray at x = 5 meets
    // the copy alone.
    copy->transform()->SetPosition({5, 0, 0});

    for (GameObject* go : {root, copy}) {
        auto* rb = go->GetComponent<Rigidbody>();
        EXPECT_EQ(rb->mass, 3.0f);
        EXPECT_EQ(rb->constraints, RigidbodyConstraints::FreezeRotation);
        EXPECT_EQ(rb->collisionDetectionMode, CollisionDetectionMode::ContinuousDynamic);
        EXPECT_EQ(go->GetComponent<CapsuleCollider>()->height, 1.5f);
        auto* joint = go->transform()->GetChild(0)->gameObject()->GetComponent<CharacterJoint>();
        ASSERT_NE(joint, nullptr);
        // The data's ref 1 names the original root. A reference copied unchanged would still point
        // there and fail here, where rb is the copy's body.
        EXPECT_EQ(joint->connectedBody.Get(), rb);  // the copy's joint holds to the copy
        EXPECT_EQ(joint->swing1Limit, 30.0f);
        EXPECT_EQ(joint->breakForce, 500.0f);
    }
    // Both copies fall and the capsule shape is where the data put it.
    Steps(10);
    // Ten frames of 0.02 s are 0.2 s of free fall, roughly 0.2 m, so 0.05 m leaves a wide margin.
    EXPECT_LT(copy->transform()->position().y, -0.05f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({5, 10, 0}, math::Down, hit, 100, LayerMask::AllLayers,
                                 QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider, copy->GetComponent<CapsuleCollider>());
    // The centre is 0.75 up and half the height is 0.75, which puts the top 1.5 above the object's
    // position.
    EXPECT_NEAR(hit.point.y, copy->transform()->position().y + 1.5f, 0.02f);
}

}  // namespace
}  // namespace sd::test
