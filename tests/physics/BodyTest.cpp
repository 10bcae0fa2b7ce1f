// Bodies under simulation: resting heights, kinematic pushing, compounds, bad input.
#include <cmath>

#include "physics/PhysicsFixture.h"
#include "platform/core/Log.h"
#include "platform/meshgen/PrimitiveMesh.h"
#include "platform/physics/ConstantForce.h"
#include "platform/physics/ConvexHull.h"

namespace sd::test {
namespace {

// Copies the mesh's triangle indices into the vector of int that is handed to SetMesh.
std::vector<int> Indices(const PrimitiveMesh& m) {
    return {m.Triangles().begin(), m.Triangles().end()};
}

// One shape to drop. addShape runs when the object already has its Rigidbody, and restHeight is
// worked out by hand from the shape's size and the object's scale.
struct RestCase {
    const char* name;
    std::function<void(GameObject*)> addShape;
    float restHeight;  // centre height above the floor at rest
};

TEST_F(PhysicsTest, DroppedShapesComeToRestOnTheFloorAtTheirHalfHeight) {
    const RestCase cases[] = {
        {"box",
         [](GameObject* g) {
             g->AddComponent<BoxCollider>()->size = {1, 0.5f, 1};
         },
         0.25f},
        {"sphere", [](GameObject* g) { g->AddComponent<SphereCollider>()->radius = 0.3f; }, 0.3f},
        {"capsule on its side",
         [](GameObject* g) {
             auto* c = g->AddComponent<CapsuleCollider>();
             // Direction 0 lays the capsule along x, so it rests at its radius of 0.2 and not at
             // half its height, 0.5.
             c->radius = 0.2f, c->height = 1.0f, c->direction = 0;
         },
         0.2f},
        {"convex hull of a box mesh",
         [](GameObject* g) {
             PrimitiveMesh box = MakeBox({1, 0.5f, 1});
             auto* m = g->AddComponent<MeshCollider>();
             m->convex = true;
             m->SetMesh(box.positions, Indices(box));
         },
         0.25f},
        {"ready hull of a box, object scaled twice",
         [](GameObject* g) {
             // The hull is built 0.25 tall and knows nothing of the object's scale. The collider
             // has to apply it: 0.25 * 2 / 2 gives the rest height of 0.25.
             g->transform()->SetLocalScale(Vec3(2.0f));
             g->AddComponent<MeshCollider>()->SetConvexHull(
                 BuildConvexHull(MakeBox({0.5f, 0.25f, 0.5f}).positions));
         },
         0.25f},
    };
    Floor();
    std::vector<GameObject*> bodies;
    float x = -12.0f;
    for (const auto& c : cases) {
        GameObject* go = Make(c.name, {x, 2.0f, 0});
        go->AddComponent<Rigidbody>();
        c.addShape(go);
        bodies.push_back(go);
        // Six units between neighbours, from -12 to 12, keep the shapes from touching, so each
        // one's height depends on the floor alone.
        x += 6.0f;
    }
    // 150 steps are three seconds, enough for the drop from height 2 and for the bounces to die
    // down.
    Steps(150);
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        Vec3 p = bodies[i]->transform()->position();
        EXPECT_NEAR(p.y, cases[i].restHeight, 0.02f) << cases[i].name;
        EXPECT_NEAR(bodies[i]->GetComponent<Rigidbody>()->velocity().y, 0.0f, 0.05f)
            << cases[i].name;  // round ones may roll
    }
}

TEST_F(PhysicsTest, KinematicBodyUnderAMovingParentFollowsItAndPushesADynamicBody) {
    Floor();
    GameObject* parent = Make("Carrier", {0, 0, 0});
    // The paddle's own transform is never moved. All its motion comes from the parent, so the body
    // must follow the world pose and not just local changes.
    GameObject* paddle = Make("Paddle", {0, 0.5f, 0}, parent->transform());
    auto* rb = paddle->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    paddle->AddComponent<BoxCollider>()->size = {0.2f, 1, 2};
    // The crate's near face starts at x = 0.5 and the paddle's front face at 0.1, so at 0.04 a
    // step the paddle closes the gap in ten steps and pushes for the rest.
    GameObject* crate = Make("Crate", {1.0f, 0.5f, 0});
    Body<BoxCollider>(crate)->size = {1, 1, 1};
    Steps(5);
    for (int i = 0; i < 50; ++i) {
        parent->transform()->Translate({0.04f, 0, 0});  // 2 m/s
        Steps(1);
    }
    Physics::SyncTransforms();
    // 50 moves of 0.04 make 2. With the paddle's half width of 0.1 and the crate's of 0.5, a crate
    // that was pushed has its centre near 2.6 or beyond; the check below allows 0.05 of overlap.
    EXPECT_NEAR(paddle->transform()->position().x, 2.0f, 1e-4f);
    EXPECT_NEAR(rb->worldCenterOfMass().x, 2.0f, 1e-3f);
    // The crate was shoved ahead of the paddle, never through it.
    EXPECT_GT(crate->transform()->position().x, 2.0f + 0.1f + 0.5f - 0.05f);
}

TEST_F(PhysicsTest, CompoundChildCollidersMoveWithTheirBodyAndFollowTheirLocalPose) {
    Floor();
    GameObject* body = Make("Body", {0, 3, 0});
    auto* rb = body->AddComponent<Rigidbody>();
    // Without gravity the body stays at height 3 and keeps its speed, so the positions below
    // follow from the velocity alone.
    rb->useGravity = false;
    body->AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    // The arm has no Rigidbody, so its box joins the body of its parent. Make takes a world
    // position, which puts the arm one unit to the side of the body.
    GameObject* arm = Make("Arm", {1, 3, 0}, body->transform());
    auto* armBox = arm->AddComponent<BoxCollider>();
    armBox->size = {0.5f, 0.5f, 0.5f};
    Steps(1);
    EXPECT_EQ(armBox->attachedRigidbody(), rb);
    EXPECT_EQ(rb->GetColliders().size(), 2u);

    rb->SetVelocity({0, 0, 1});
    Steps(50);  // one second
    Bounds b = armBox->bounds();
    EXPECT_NEAR(b.center.x, 1.0f, 0.01f);
    // One second at 1 m/s along z carries the arm's box along, while its offset in x stays 1.
    EXPECT_NEAR(b.center.z, 1.0f, 0.02f);
    RaycastHit hit;
    // The body's own box reaches only from -0.25 to 0.25 in x, so a ray at x = 1 can hit nothing
    // but the arm. The hit must name the child's collider, not the one on the body's object.
    ASSERT_TRUE(Physics::Raycast({1, 10, b.center.z}, math::Down, hit));
    EXPECT_EQ(hit.collider, armBox);

    // Moving the child object alone moves its collider within the body.
    arm->transform()->SetLocalPosition({-1, 0, 0});
    // The new local pose reaches the physics side with the next step; the body itself is still at
    // x = 0, which puts the arm's box at -1.
    Steps(1);
    EXPECT_NEAR(armBox->bounds().center.x, -1.0f, 0.01f);
    ASSERT_TRUE(Physics::Raycast({-1, 10, armBox->bounds().center.z}, math::Down, hit));
    EXPECT_EQ(hit.collider, armBox);
}

TEST_F(PhysicsTest, ABodySwitchingOnTakesTheCollidersUpToTheNextBodyBelowIt) {
    // A chain like a ragdoll's: hips (body) > thigh (body, collider) > knee pad (collider),
    // with a belt collider straight under the hips. The hips' body switches on last.
    GameObject* hips = Make("Hips", {0, 3, 0});
    auto* belt = Make("Belt", {0, 3, 0}, hips->transform())->AddComponent<BoxCollider>();
    GameObject* thigh = Make("Thigh", {0, 2, 0}, hips->transform());
    auto* thighBody = thigh->AddComponent<Rigidbody>();
    auto* thighBox = thigh->AddComponent<BoxCollider>();
    auto* pad = Make("Pad", {0, 1.5f, 0}, thigh->transform())->AddComponent<BoxCollider>();
    // Both bodies are kinematic, so nothing falls and only the question of which collider belongs
    // to which body is left.
    thighBody->isKinematic = true;
    Steps(1);
    // No object above the belt has a body yet, so its collider belongs to none, while the pad
    // finds the thigh's body one level up.
    EXPECT_EQ(belt->attachedRigidbody(), nullptr);
    EXPECT_EQ(pad->attachedRigidbody(), thighBody);

    auto* hipsBody = hips->AddComponent<Rigidbody>();
    hipsBody->isKinematic = true;
    Steps(1);
    // The new body takes the belt but must stop at the thigh: a collider belongs to the nearest
    // body at or above it.
    EXPECT_EQ(belt->attachedRigidbody(), hipsBody);
    EXPECT_EQ(thighBox->attachedRigidbody(), thighBody);
    EXPECT_EQ(pad->attachedRigidbody(), thighBody);

    // The thigh's body going leaves its colliders to the next body up.
    Object::Destroy(thighBody);
    Steps(2);
    // With the thigh's body gone, the nearest body upwards is the hips', both for the box on the
    // thigh itself and for the pad below it.
    EXPECT_EQ(thighBox->attachedRigidbody(), hipsBody);
    EXPECT_EQ(pad->attachedRigidbody(), hipsBody);
}

TEST_F(PhysicsTest, MovingADynamicBodysTransformTeleportsItAndVelocityWakesIt) {
    Floor();
    GameObject* go = Make("Ball", {0, 0.3f, 0});
    auto* ball = Body<SphereCollider>(go);
    ball->radius = 0.3f;
    auto* rb = go->GetComponent<Rigidbody>();
    Steps(1);
    rb->Sleep();
    Steps(2);
    EXPECT_TRUE(rb->IsSleeping());
    rb->SetVelocity({1, 0, 0});
    // Checked with no step in between, so setting the velocity has to wake the body at once.
    EXPECT_FALSE(rb->IsSleeping());
    go->transform()->SetPosition({5, 2, 0});
    Steps(1);
    // Starting from the new place, one step at 1 m/s moves it a little past x = 5 and gravity
    // pulls it just below 2. Had the body ignored the transform, x would still be near 0.
    EXPECT_GT(go->transform()->position().x, 5.0f);
    EXPECT_LT(go->transform()->position().y, 2.0f);
}

TEST(ConvexHullTest, CarriesItsCornersPulledInByTheMarginAndItsBounds) {
    ConvexHull hull = BuildConvexHull(MakeBox({1, 0.5f, 2}).positions);
    ASSERT_TRUE(hull.valid);
    EXPECT_EQ(hull.points.size(), 8u);
    // The bounds are those of the full corners, not of the points pulled in by the margin.
    EXPECT_EQ(hull.boundsMin, Vec3(-0.5f, -0.25f, -1));
    EXPECT_EQ(hull.boundsMax, Vec3(0.5f, 0.25f, 1));
    EXPECT_FLOAT_EQ(hull.margin, 0.02f);
    ASSERT_EQ(hull.insetPoints.size(), 8u);
    for (const Vec3& p : hull.insetPoints) {
        // Each half size loses the margin of 0.02: 0.5 gives 0.48, 0.25 gives 0.23 and 1 gives
        // 0.98. The absolute value lets one check serve all eight corners.
        EXPECT_NEAR(std::abs(p.x), 0.48f, 1e-4f);
        EXPECT_NEAR(std::abs(p.y), 0.23f, 1e-4f);
        EXPECT_NEAR(std::abs(p.z), 0.98f, 1e-4f);
    }
}

TEST_F(PhysicsTest, BadSizesMassesAndMeshesWarnNameTheObjectAndLeaveNoNaN) {
    log::Capture cap;
    Floor();
    // A warning counts only if one line holds both the object's name and this piece of text.
    struct Bad {
        const char* name;
        std::function<void(GameObject*)> add;
        const char* warning;
    };
    const Bad cases[] = {
        {"FlatBox",
         [](GameObject* g) {
             g->AddComponent<BoxCollider>()->size = {1, 0, 1};
         },
         "size"},
        {"NegativeBall", [](GameObject* g) { g->AddComponent<SphereCollider>()->radius = -1; },
         "radius"},
        {"ZeroCapsule", [](GameObject* g) { g->AddComponent<CapsuleCollider>()->height = 0; },
         "height"},
        {"ThreePoints",
         [](GameObject* g) {
             // Four points are passed, but the last repeats the second, so only three are
             // distinct.
             g->AddComponent<MeshCollider>()->SetConvexPoints(
                 {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}});
         },
         "four distinct points"},
        {"FlatHull",
         [](GameObject* g) {
             // These four are distinct but all lie at z = 0, so they enclose no volume.
             g->AddComponent<MeshCollider>()->SetConvexPoints(
                 {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
         },
         "one plane"},
        {"FlatReadyHull",
         [](GameObject* g) {
             // BuildConvexHull sees only points and cannot know the object, so the warning with
             // its name has to come once the collider has the hull.
             g->AddComponent<MeshCollider>()->SetConvexHull(
                 BuildConvexHull({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}));
         },
         "one plane"},
        {"MasslessBox",
         [](GameObject* g) {
             // The body was given mass 2 before this runs, so the zero replaces a good value.
             g->GetComponent<Rigidbody>()->mass = 0;
             g->AddComponent<BoxCollider>();
         },
         "mass"},
    };
    std::vector<GameObject*> objects;
    for (const auto& c : cases) {
        GameObject* go = Make(c.name, {0, 2, 0});
        go->AddComponent<Rigidbody>()->mass = 2;
        c.add(go);
        objects.push_back(go);
    }
    // Sixty steps give a warning that repeats every step plenty of chances to show up in the count
    // below.
    Steps(60);
    for (std::size_t i = 0; i < objects.size(); ++i) {
        int lines = 0;
        for (const auto& l : cap.Lines())
            if (l.level == log::Level::Warning && l.text.find(cases[i].name) != std::string::npos &&
                l.text.find(cases[i].warning) != std::string::npos)
                ++lines;
        EXPECT_EQ(lines, 1) << cases[i].name;  // once, not every step
        Vec3 p = objects[i]->transform()->position();
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z))
            << cases[i].name;
    }
    // A shapeless body still falls (through the floor: it has nothing to land on).
    EXPECT_LT(objects[0]->transform()->position().y, 0.0f);
    // The massless box fell back to 1 kg and rests on the floor.
    EXPECT_NEAR(objects.back()->transform()->position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsTest, AConstantForcePushesItsBodyEveryStep) {
    // With gravity off, the constant force is the only thing that moves the drone.
    Physics::SetGravity({0, 0, 0});
    GameObject* go = Make("Drone", {0, 5, 0});
    auto* body = go->AddComponent<Rigidbody>();
    body->mass = 2.0f;
    go->AddComponent<SphereCollider>();
    go->AddComponent<ConstantForce>()->force = {4, 0, 0};
    Steps(50);  // one second: a = F / m = 2 m/s^2
    // A force of 4 on a mass of 2 for one second gives 2 m/s. Applied in the first step alone it
    // would give only 2 / 50 = 0.04.
    EXPECT_NEAR(body->velocity().x, 2.0f, 0.05f);
    EXPECT_NEAR(body->velocity().y, 0.0f, 1e-4f);
}

}  // namespace
}  // namespace sd::test
