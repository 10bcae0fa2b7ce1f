// Rays, sphere casts, overlaps and closest points with layer masks and trigger options.
#include "physics/PhysicsFixture.h"

namespace sd::test {
namespace {

class PhysicsQueryTest : public PhysicsTest {
protected:
    void SetUp() override {
        // The base goes first: Plate needs its scene and its layer table.
        PhysicsTest::SetUp();
        // Along +Z from the origin: a trigger at 2, a ragdoll box at 4, a wall at 6.
        trigger = Plate("Trigger", 2, "Default");
        trigger->GetComponent<BoxCollider>()->isTrigger = true;
        ragdoll = Plate("Ragdoll", 4, "Ragdoll");
        wall = Plate("Wall", 6, "Wall");
    }
    GameObject* Plate(const char* name, float z, const char* layer) {
        GameObject* go = Make(name, {0, 0, z});
        go->layer = LayerMask::NameToLayer(layer);
        // Being 0.2 thick, a plate has its near face 0.1 before z, so the one at 4 is hit at 3.9.
        go->AddComponent<BoxCollider>()->size = {2, 2, 0.2f};
        return go;
    }
    GameObject* trigger = nullptr;
    GameObject* ragdoll = nullptr;
    GameObject* wall = nullptr;
};

TEST_F(PhysicsQueryTest, RayHonoursTheLayerMaskAndTheTriggerOption) {
    struct Case {
        const char* name;
        int mask;
        QueryTriggerInteraction triggers;
        // Counts only in rows that say UseGlobal. The two rows that ask to ignore or to hit
        // triggers set it to the opposite, to show that the call's own option wins.
        bool globalHitsTriggers;
        const char* expected;
    };
    const int all = LayerMask::AllLayers;
    // Inverting the mask keeps every layer but the ragdoll's.
    const int noRagdoll = ~LayerMask::GetMask({"Ragdoll"});
    const Case cases[] = {
        {"everything, triggers by default", all, QueryTriggerInteraction::UseGlobal, true,
         "Trigger"},
        {"global default says ignore", all, QueryTriggerInteraction::UseGlobal, false, "Ragdoll"},
        {"asked to ignore triggers", all, QueryTriggerInteraction::Ignore, true, "Ragdoll"},
        {"asked to hit triggers", all, QueryTriggerInteraction::Collide, false, "Trigger"},
        {"ragdoll layer left out", noRagdoll, QueryTriggerInteraction::Ignore, true, "Wall"},
        {"only the wall layer", LayerMask::GetMask({"Wall"}), QueryTriggerInteraction::Collide,
         true, "Wall"},
    };
    for (const auto& c : cases) {
        // A static setting that outlasts the loop, hence the return to true after it.
        Physics::queriesHitTriggers = c.globalHitsTriggers;
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({0, 0, 0}, math::Forward, hit, 100, c.mask, c.triggers))
            << c.name;
        EXPECT_EQ(hit.collider->gameObject()->name, c.expected) << c.name;
        EXPECT_GT(hit.distance, 0.0f);
        // The ray starts at the origin and runs along +Z, so the distance equals the z of the
        // point hit.
        EXPECT_NEAR(hit.point.z, hit.distance, 1e-3f) << c.name;
        EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f) << c.name;
    }
    Physics::queriesHitTriggers = true;
    RaycastHit hit;
    // The nearest face is the trigger's at 1.9, just out of reach of 1.5; the next ray looks away
    // from all three plates.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, math::Forward, hit, 1.5f));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, math::Back, hit));
}

TEST_F(PhysicsQueryTest, RaycastAllAndSphereCastAllReturnHitsNearestFirst) {
    auto rays = Physics::RaycastAll({0, 0, 0}, math::Forward, 100);
    // Three hits, because the trigger counts too when no option is given.
    ASSERT_EQ(rays.size(), 3u);
    EXPECT_NEAR(rays[0].distance, 1.9f, 1e-3f);
    EXPECT_NEAR(rays[1].distance, 3.9f, 1e-3f);
    EXPECT_NEAR(rays[2].distance, 5.9f, 1e-3f);

    // A sphere of radius 0.1 m reaches a face 3.9 m away once its centre has gone 3.8 m.
    auto sweeps = Physics::SphereCastAll({0, 0, 0}, 0.1f, math::Forward, 100, LayerMask::AllLayers,
                                         QueryTriggerInteraction::Ignore);
    ASSERT_EQ(sweeps.size(), 2u);
    EXPECT_EQ(sweeps[0].collider->gameObject(), ragdoll);
    EXPECT_EQ(sweeps[1].collider->gameObject(), wall);
    EXPECT_NEAR(sweeps[0].distance, 3.8f, 0.01f);
    EXPECT_NEAR(sweeps[1].distance, 5.8f, 0.01f);
    // The point lies on the surface touched, not at the sphere's centre: 3.8 travelled plus the
    // radius 0.1.
    EXPECT_NEAR(sweeps[0].point.z, 3.9f, 0.01f);
}

TEST_F(PhysicsQueryTest, CastsFromInsideAColliderLookPastItAndTheAllSweepReportsItAtZero) {
    // The ragdoll's box holds z = 4; start inside it.
    RaycastHit hit;
    // Needs no trigger option, since the trigger at z = 2 is behind the start.
    ASSERT_TRUE(Physics::Raycast({0, 0, 4}, math::Forward, hit, 100));
    EXPECT_EQ(hit.collider->gameObject(), wall);
    ASSERT_TRUE(Physics::SphereCast({0, 0, 4}, 0.1f, math::Forward, hit, 100, LayerMask::AllLayers,
                                    QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider->gameObject(), wall);
    auto sweeps = Physics::SphereCastAll({0, 0, 4}, 0.1f, math::Forward, 100, LayerMask::AllLayers,
                                         QueryTriggerInteraction::Ignore);
    // Unlike the single cast, this sweep keeps the collider it starts in. Its first entry can
    // therefore differ from what SphereCast returns for the same arguments, and a distance of 0
    // marks the overlap.
    ASSERT_EQ(sweeps.size(), 2u);
    EXPECT_EQ(sweeps[0].collider->gameObject(), ragdoll);
    EXPECT_EQ(sweeps[0].distance, 0.0f);
    EXPECT_EQ(sweeps[1].collider->gameObject(), wall);
}

TEST_F(PhysicsQueryTest, OverlapSphereAndClosestPointSeeMovedCollidersAtOnce) {
    auto found = Physics::OverlapSphere({0, 0, 4}, 0.5f, LayerMask::GetMask({"Ragdoll"}));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->gameObject(), ragdoll);
    // The wall's near face is at 5.9 and the sphere ends at 4.5, so nothing on that layer is
    // found.
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 4}, 0.5f, LayerMask::GetMask({"Wall"})).empty());

    ragdoll->transform()->SetPosition({10, 0, 0});  // no step in between
    // With no mask this covers all layers, so the moved plate must be gone from its old place and
    // nothing else may be there.
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 4}, 0.5f).empty());
    auto* box = ragdoll->GetComponent<BoxCollider>();
    Vec3 p = box->ClosestPoint({10, 5, 0});
    // The point is straight above the box, so only y changes: it comes down from 5 to the top
    // face, half of the size 2.
    EXPECT_NEAR(p.y, 1.0f, 1e-4f);
    EXPECT_NEAR(p.x, 10.0f, 1e-4f);
    Vec3 inside{10.2f, 0.3f, 0.05f};
    // A point inside comes back unchanged, not pushed out to the nearest face; z = 0.05 is within
    // the half thickness of 0.1.
    EXPECT_EQ(box->ClosestPoint(inside), inside);
    Bounds b = box->bounds();
    EXPECT_NEAR(b.center.x, 10.0f, 1e-4f);
    EXPECT_NEAR(b.size().y, 2.0f, 1e-3f);

    GameObject* ball = Make("Ball", {0, 5, 0});
    auto* sphere = ball->AddComponent<SphereCollider>();
    Vec3 q = Physics::ClosestPoint({0, 5, 3}, *sphere);
    // The ball has the default radius of 0.5 and the point lies 3 m from its centre along Z, so
    // the nearest surface point is at z = 0.5.
    EXPECT_NEAR(q.z, 0.5f, 1e-4f);
}

TEST_F(PhysicsQueryTest, QueriesBetweenStepsSeeEnabledFlagsNewShapesAndBodies) {
    // Sums up the nearest solid hit as name and rounded distance. Near faces lie 0.1 before the
    // plate's centre, so 3.9 reads as 4 and 5.9 as 6. No step runs between the checks until the
    // body is destroyed, so each change must reach the queries by itself.
    auto firstHit = [] {
        RaycastHit hit;
        if (!Physics::Raycast({0, 0, 0}, math::Forward, hit, 100, LayerMask::AllLayers,
                              QueryTriggerInteraction::Ignore))
            return std::string("nothing");
        return hit.collider->gameObject()->name + "@" + std::to_string(std::lround(hit.distance));
    };
    ASSERT_EQ(firstHit(), "Ragdoll@4");
    ragdoll->GetComponent<BoxCollider>()->SetEnabled(false);
    EXPECT_EQ(firstHit(), "Wall@6");
    ragdoll->GetComponent<BoxCollider>()->SetEnabled(true);
    EXPECT_EQ(firstHit(), "Ragdoll@4");
    ragdoll->SetActive(false);
    EXPECT_EQ(firstHit(), "Wall@6");
    ragdoll->SetActive(true);

    // A new shape from a setter is seen at once, and so is a new collider.
    GameObject* post = Make("Post", {0, 0, 0});
    auto* mesh = post->AddComponent<MeshCollider>();
    // A pyramid whose flat base at z = 3 faces the ray; the second set of points puts it at 8,
    // behind both plates.
    mesh->SetConvexPoints({{-1, -1, 3}, {1, -1, 3}, {0, 1, 3}, {0, 0, 3.5f}});
    EXPECT_EQ(firstHit(), "Post@3");
    mesh->SetConvexPoints({{-1, -1, 8}, {1, -1, 8}, {0, 1, 8}, {0, 0, 9}});
    EXPECT_EQ(firstHit(), "Ragdoll@4");

    // A body appearing above the ragdoll plate takes its collider; moving the body moves it.
    GameObject* holder = Make("Holder", {0, 0, 0});
    // The holder is at the origin, so the plate's local and world positions agree and it stays at
    // 4.
    ragdoll->transform()->SetParent(holder->transform());
    EXPECT_EQ(firstHit(), "Ragdoll@4");
    auto* body = holder->AddComponent<Rigidbody>();
    body->isKinematic = true;
    EXPECT_EQ(firstHit(), "Ragdoll@4");
    // The body has to collect a collider that already existed on a child object.
    ASSERT_EQ(body->GetColliders().size(), 1u);
    EXPECT_EQ(ragdoll->GetComponent<BoxCollider>()->attachedRigidbody(), body);
    // The plate follows its parent from 4 to 7, behind the wall; at -2 it comes to 2, in front.
    holder->transform()->SetPosition({0, 0, 3});
    EXPECT_EQ(firstHit(), "Wall@6");
    holder->transform()->SetPosition({0, 0, -2});
    EXPECT_EQ(firstHit(), "Ragdoll@2");
    // Without the body the plate is static again, where its object is.
    Object::Destroy(body);
    // Destroy takes effect with the frame, so one has to pass before the collider is without a
    // body.
    Steps(1);
    EXPECT_EQ(ragdoll->GetComponent<BoxCollider>()->attachedRigidbody(), nullptr);
    // Only the body is gone; the holder still stands at -2 and keeps the plate at 2.
    EXPECT_EQ(firstHit(), "Ragdoll@2");
    // World space again: the plate goes to 5 although its parent is at -2.
    ragdoll->transform()->SetPosition({0, 0, 5});
    EXPECT_EQ(firstHit(), "Ragdoll@5");
}

}  // namespace
}  // namespace sd::test
