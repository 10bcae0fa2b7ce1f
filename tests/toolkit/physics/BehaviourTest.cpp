// Pads, lifts, teleports, materials, manual stepping and slow motion on real physics.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/physics/PhysicsMaterial.h"
#include "toolkit/physics/CollisionMaterialController.h"
#include "toolkit/physics/ObjectImpulsePhysics.h"
#include "toolkit/physics/ObjectSnapPhysics.h"
#include "toolkit/physics/ObjectTeleportableController.h"
#include "toolkit/physics/RigidbodyInterpolationPhysics.h"
#include "toolkit/physics/ToolkitPhysicsFixture.h"
#include "toolkit/physics/WorldTimeController.h"

namespace sd::test {
namespace {

using namespace sd::toolkit;

// Builds small scenes with the fixture's Make and Ball, runs them with Steps, and compares
// positions, velocities, parents and recorded events with worked values. Some tests let the
// physics report the contact, while the lift and material tests hand a CollisionData straight to
// the component. Effects that belong to a frame, such as a trigger touch, a destroyed object or a
// new time scale, are read after at least one step. The manual stepping test replaces the
// fixture's world with one that has shorter frames.
TEST_F(ToolkitPhysicsTest, ImpulsePadLaunchesAlongItsOwnAxes) {
    GameObject* pad = Make("Pad", {0, 0, 0});
    pad->transform()->SetEulerAngles({0, 90, 0});  // local +Z is world +X
    auto* box = pad->AddComponent<BoxCollider>();
    box->isTrigger = true;
    auto* impulse = pad->AddComponent<ObjectImpulsePhysics>();
    // The direction has length 5, so at power 10 the launch is (0, 6, 8) in the pad's own axes.
    // The quarter turn carries local Z onto world X, which gives the (8, 6, 0) checked below.
    impulse->Direction = {0, 3, 4};
    impulse->Power = 10;
    GameObject* crate = Ball("Crate", {0, 0, 0}, 0.2f);
    Steps(1);
    const Vec3 v = crate->GetComponent<Rigidbody>()->velocity();
    EXPECT_NEAR(v.x, 8.0f, 0.05f);
    EXPECT_NEAR(v.y, 6.0f, 0.05f);
    EXPECT_NEAR(v.z, 0.0f, 0.05f);
}

TEST_F(ToolkitPhysicsTest, LiftCarriesTheOutermostBodyAndRefusesItsOwnAncestors) {
    GameObject* hall = Make("Hall", {0, 0, 0});
    GameObject* lift = Make("Lift", {0, 1, 0}, hall->transform());
    auto* snap = lift->AddComponent<ObjectSnapPhysics>();
    GameObject* cart = Make("Cart", {3, 2, 0});
    cart->AddComponent<Rigidbody>()->isKinematic = true;
    GameObject* wheel = Make("Wheel", {3, 1.5f, 0}, cart->transform());
    wheel->AddComponent<Rigidbody>()->isKinematic = true;
    auto* wheelCollider = wheel->AddComponent<SphereCollider>();

    // The touch is on the wheel, but Attach climbs to the outermost Rigidbody above the collider,
    // so the cart moves as a whole and the wheel stays on it.
    CollisionData touch{.OtherCollider = Ref<Collider>(wheelCollider)};
    snap->Attach(touch);
    EXPECT_EQ(cart->transform()->parent(), lift->transform());
    EXPECT_NEAR(cart->transform()->position().x, 3.0f, 1e-5f);  // world pose kept
    snap->Attach(touch);                                        // already attached
    EXPECT_EQ(snap->children.size(), 1u);
    snap->Detach(touch);
    // Detach hands the cart to the lift's own parent. The cart had no parent before it was
    // attached, so this is not a return to its earlier place.
    EXPECT_EQ(cart->transform()->parent(), hall->transform());
    EXPECT_TRUE(snap->children.empty());

    // A body that is the lift or holds it is never hung under the lift.
    hall->AddComponent<Rigidbody>()->isKinematic = true;
    auto* hallCollider = hall->AddComponent<BoxCollider>();
    // The hall holds the lift, so hanging it under the lift would close a loop in the hierarchy.
    snap->Attach(CollisionData{.OtherCollider = Ref<Collider>(hallCollider)});
    lift->AddComponent<Rigidbody>()->isKinematic = true;
    auto* liftCollider = lift->AddComponent<BoxCollider>();
    // From the lift's own collider the outermost body is again the hall, now with the lift's body
    // in between. Neither may be attached.
    snap->Attach(CollisionData{.OtherCollider = Ref<Collider>(liftCollider)});
    EXPECT_EQ(lift->transform()->parent(), hall->transform());
    EXPECT_EQ(hall->transform()->parent(), nullptr);
    EXPECT_TRUE(snap->children.empty());
}

TEST_F(ToolkitPhysicsTest, TeleportGoesToTheTouchedRingOrASeededRandomOne) {
    std::vector<GameObject*> rings;
    // The rings stand at x = 10, 20 and 30, far enough apart for the orb to touch one at a time,
    // and x alone tells where a jump landed.
    for (int i = 0; i < 3; ++i) {
        GameObject* ring = Make("Ring" + std::to_string(i), {10.0f * (i + 1), 0, 0});
        auto* c = ring->AddComponent<BoxCollider>();
        c->isTrigger = true;
        ring->AddComponent<ObjectTeleportController>();
        rings.push_back(ring);
    }
    GameObject* orb = Ball("Orb", {0, 5, 0}, 0.2f);
    auto* tp = orb->AddComponent<ObjectTeleportableController>();
    int jumps = 0;
    tp->OnTeleport.AddListener([&] { ++jumps; });

    tp->Mode = TeleportMode::ActiveTeleport;
    // The orb already stands at its start, so the position does not change, but the call still
    // counts as a teleport in the total at the end.
    tp->Teleport();  // nothing touched yet: back to the start
    EXPECT_NEAR(orb->transform()->position().y, 5.0f, 1e-5f);
    orb->transform()->SetPosition({20, 0, 0});
    // The step lets the trigger contact reach the orb, which then remembers the ring at x = 20.
    Steps(1);
    EXPECT_EQ(tp->activeTeleport.Get(), rings[1]->transform());
    // No step follows this move, so the ring touched last is still the active one when Teleport
    // runs.
    orb->transform()->SetPosition({0, 0, 0});
    tp->Teleport();
    EXPECT_NEAR(orb->transform()->position().x, 20.0f, 1e-5f);

    tp->Mode = TeleportMode::Random;
    for (auto* r : rings) tp->Teleports.emplace_back(r->transform());
    auto draw = [&] {
        std::vector<float> xs;
        // Seeding inside the lambda starts both draws from the same state. The comparison holds
        // only while Teleport takes its numbers from this generator in the same order.
        sd::Random::Seed(42);
        for (int i = 0; i < 8; ++i) {
            tp->Teleport();
            xs.push_back(orb->transform()->position().x);
        }
        return xs;
    };
    const std::vector<float> first = draw();
    EXPECT_EQ(draw(), first);  // the seeded generator: the same jumps again
    // Two jumps in ActiveTeleport mode, then two draws of eight.
    EXPECT_EQ(jumps, 2 + 16);
}

TEST_F(ToolkitPhysicsTest, MaterialEventsFollowTheTouchedSurfaceByItsAssetName) {
    auto ice = std::make_shared<PhysicsMaterial>();
    ice->name = "Ice";
    ice->dynamicFriction = 0.05f;
    GameObject* tile = Make("IceTile", {0, -1, 0});
    auto* tileCollider = tile->AddComponent<BoxCollider>();
    tileCollider->sharedMaterial = ice;
    GameObject* plain = Make("Floor", {0, -3, 0});
    auto* plainCollider = plain->AddComponent<BoxCollider>();

    GameObject* ball = Make("Ball", {0, 3, 0});
    auto* ctl = ball->AddComponent<CollisionMaterialController>();
    ctl->MaterialEvents.resize(2);
    ctl->MaterialEvents[0].name = "Ice";
    // The floor's collider is given no material, and such a surface is looked up under "Default".
    ctl->MaterialEvents[1].name = "Default";
    std::vector<std::string> sounds;
    ctl->MaterialEvents[0].OnCollide.AddListener([&] { sounds.push_back("clink"); });
    ctl->MaterialEvents[1].OnCollide.AddListener([&] { sounds.push_back("knock"); });
    ctl->Awake();

    // A collider's own copy of its material: named after the asset, its values kept.
    PhysicsMaterial& own = tileCollider->material();
    EXPECT_EQ(own.name, "Ice (Instance)");
    EXPECT_FLOAT_EQ(own.dynamicFriction, 0.05f);
    EXPECT_EQ(&tileCollider->material(), &own);  // made once
    EXPECT_EQ(ice->name, "Ice");                 // the asset is left alone
    EXPECT_EQ(plainCollider->material().name, "Default (Instance)");

    // Both colliders now carry copies whose names end in "(Instance)", yet the events must still
    // be found under the plain names "Ice" and "Default".
    const CollisionData onIce{.OtherCollider = Ref<Collider>(tileCollider)};
    const CollisionData onFloor{.OtherCollider = Ref<Collider>(plainCollider)};
    ctl->UpdateMaterial(onIce);
    ctl->UpdateMaterial(onIce);  // the same surface again: nothing
    EXPECT_EQ(ctl->Material(), "Ice");
    ctl->UpdateMaterial(onFloor);
    EXPECT_EQ(sounds, (std::vector<std::string>{"clink", "knock"}));
    // With this set, a repeated touch of the same surface raises its event again, so the list
    // grows from two sounds to three.
    ctl->InvokeEveryCollision = true;
    ctl->UpdateMaterial(onFloor);
    EXPECT_EQ(sounds.size(), 3u);
}

TEST_F(ToolkitPhysicsTest, ManagerStepsPhysicsItselfAndInterpolatorsShowTheStepFraction) {
    // Frames of 0.005 s: four frames per physics step of 0.02 s. The physics leaves the world
    // it was added to first.
    physics.reset();
    world.reset();
    // The physics is built on this world by reference, so the world has to exist first, just as it
    // had to go last above.
    world =
        std::make_unique<World>(WorldSettings{.fixedFrameTime = 0.005f, .fixedDeltaTime = 0.02f});
    physics = std::make_unique<PhysicsWorld>(*world);
    world->Scenes().CreateScene("Test");

    GameObject* managerObject = Make("Manager", {0, 0, 0});
    auto* manager = managerObject->AddComponent<ManagerSimulationPhysics>();
    // Adding the manager is enough to switch off the world's own stepping and to publish Instance.
    // No frame has run yet.
    EXPECT_FALSE(Physics::autoSimulation);
    EXPECT_EQ(ManagerSimulationPhysics::Instance.Get(), manager);
    GameObject* orb = Ball("Orb", {0, 0, 0}, 0.2f);
    orb->AddComponent<RigidbodyInterpolationPhysics>();
    auto* rb = orb->GetComponent<Rigidbody>();
    // At 1 unit per second the body moves 0.02 per physics step, which the interpolator has to
    // spread over four frames of 0.005 each.
    rb->SetVelocity({1, 0, 0});
    Steps(1);
    ASSERT_EQ(manager->Interpolators.size(), 1u);

    // Between two steps the orb is shown part of the way from the older pose to the newer.
    std::vector<float> shown;
    for (int i = 0; i < 8; ++i) {
        Steps(1);
        shown.push_back(orb->transform()->position().x);
    }
    // The small tolerance lets the orb stand still in the first frames, before there are two poses
    // to blend, but it may not slip backwards.
    for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_GT(shown[i], shown[i - 1] - 1e-6f);
    // Once two steps are recorded, the orb moves a frame's worth every frame, not a step's
    // worth every fourth frame.
    for (std::size_t i = 4; i < shown.size(); ++i)
        EXPECT_NEAR(shown[i] - shown[i - 1], 0.005f, 1e-4f);
    // The interpolator moves the transform between steps, and that must not feed back into the
    // body's motion.
    EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-3f);  // the body kept its speed throughout

    // Once the manager is gone the world steps itself again.
    Object::Destroy(managerObject);
    // The destroyed manager gives up its role within this frame, so the flag and Instance are read
    // only after it.
    Steps(1);
    EXPECT_TRUE(Physics::autoSimulation);
    EXPECT_EQ(ManagerSimulationPhysics::Instance.Get(), nullptr);
    const float x = orb->transform()->position().x;
    // Eight frames of 0.005 s make 0.04 s, or two physics steps, so at 1 unit per second the orb
    // goes 0.04 further.
    Steps(8);
    EXPECT_NEAR(orb->transform()->position().x - x, 0.04f, 2e-3f);
}

TEST_F(ToolkitPhysicsTest, InterpolatorWithoutManagerSaysWhatIsMissing) {
    // Opened before the step so that a message logged in either of the next two lines is caught.
    log::Capture capture;
    Make("Orb", {0, 0, 0})->AddComponent<RigidbodyInterpolationPhysics>();
    Steps(1);
    EXPECT_TRUE(capture.Contains(
        "Set-up error: RigidbodyInterpolationPhysics at Orb: no ManagerSimulationPhysics"));
}

TEST_F(ToolkitPhysicsTest, SlowMotionShortensTheStepWithinItsLimits) {
    struct Case {
        float scale;
        float timeScale;
        float step;
    };
    // The scale is held between 0 and 1, and the step is 0.02 times the scale but at least 0.004.
    // Scale 0.5 gives 0.01, while 0.1 would give 0.002 and is raised to 0.004. The last row
    // follows one with the shortest step and must return to 0.02, so the step is worked out from
    // the normal length and not from the current one.
    const Case cases[] = {{1, 1, 0.02f},  {0.5f, 0.5f, 0.01f}, {0.1f, 0.1f, 0.004f},
                          {0, 0, 0.004f}, {-1, 0, 0.004f},     {3, 1, 0.02f}};
    auto* ctl = Make("Clock", {0, 0, 0})->AddComponent<WorldTimeController>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        ctl->SetTimeScale(c.scale);
        Steps(1);
        EXPECT_FLOAT_EQ(Time::timeScale(), c.timeScale);
        EXPECT_FLOAT_EQ(Time::fixedDeltaTime, c.step);
    }
    // At a standstill nothing moves and game time stops.
    GameObject* orb = Ball("Orb", {0, 0, 0}, 0.2f);
    orb->GetComponent<Rigidbody>()->SetVelocity({1, 0, 0});
    ctl->SetTimeScale(0);
    // One frame passes before the time and position are noted, so that the zero scale is already
    // in force.
    Steps(1);
    const double t = Time::time;
    const float x = orb->transform()->position().x;
    Steps(10);
    EXPECT_EQ(Time::time, t);
    EXPECT_NEAR(orb->transform()->position().x, x, 1e-6f);
    // A negative scale in data never reaches the clock.
    ctl->timeScale = -1;
    // The field was written directly, past SetTimeScale, so the lower limit has to hold in the
    // frame's own update as well.
    Steps(1);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);
}

}  // namespace
}  // namespace sd::test
