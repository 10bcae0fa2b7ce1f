// The contact sources on real physics: each held contact begins once and ends once.
#include "platform/core/Object.h"
#include "platform/render/ParticleSystem.h"
#include "toolkit/physics/CollisionHealthController.h"
#include "toolkit/physics/ObjectColliderPhysics.h"
#include "toolkit/physics/ObjectHealthController.h"
#include "toolkit/physics/ObjectParticlePhysics.h"
#include "toolkit/physics/ObjectRaycastPhysics.h"
#include "toolkit/physics/ObjectTriggerPhysics.h"
#include "toolkit/physics/ToolkitPhysicsFixture.h"

namespace sd::test {
namespace {

using toolkit::ObjectHealthController;
using toolkit::ObjectRaycastPhysics;
using toolkit::ObjectTriggerPhysics;

// Puts trigger, ray, solid and particle contact sources into real contacts and checks the order
// and number of the events they send. A ContactRecorder is attached before the first step or
// particle run, and it keeps the events as text such as "enter:Crate" along with the data of each
// enter. The trigger, ray and solid sources hold a contact between steps and send an exit when it
// ends. The particle source sends enters alone and holds nothing.
struct TriggerScene {
    ObjectTriggerPhysics* source = nullptr;
    GameObject* crate = nullptr;
    ContactRecorder log;
};

TEST_F(ToolkitPhysicsTest, TriggerContactEndsOnceHoweverItsColliderGoes) {
    enum class Ending { Disabled, Destroyed, Deactivated, LeftVolume };
    for (Ending ending :
         {Ending::Disabled, Ending::Destroyed, Ending::Deactivated, Ending::LeftVolume}) {
        SCOPED_TRACE(static_cast<int>(ending));
        GameObject* pad = Make("Pad", {0, 0, 0});
        auto* box = pad->AddComponent<BoxCollider>();
        box->isTrigger = true;
        box->size = {2, 2, 2};
        auto* source = pad->AddComponent<ObjectTriggerPhysics>();
        ContactRecorder log;
        log.Listen(source->OnCollisionEnterEvent, source->OnCollisionExitEvent);
        GameObject* crate = Ball("Crate", {0, 0, 0});
        Steps(2);
        ASSERT_EQ(log.events, std::vector<std::string>{"enter:Crate"});
        ASSERT_TRUE(source->IsColliding());
        // The record is of the nearest point of the crate, seen from the pad's centre.
        EXPECT_EQ(log.enters[0].OtherCollider.Get(), crate->GetComponent<SphereCollider>());

        // In the first three cases the crate never moves out of the pad. Its collider just stops
        // taking part, and the source must notice that without any movement to report it.
        switch (ending) {
            case Ending::Disabled:
                crate->GetComponent<SphereCollider>()->SetEnabled(false);
                break;
            case Ending::Destroyed:
                Object::Destroy(crate);
                break;
            case Ending::Deactivated:
                crate->SetActive(false);
                break;
            case Ending::LeftVolume:
                crate->transform()->SetPosition({0, 10, 0});
                break;
        }
        // More steps than one exit needs, so that a second exit for the same contact would show up
        // in the count.
        Steps(4);
        ASSERT_EQ(log.events.size(), 2u);
        // Only the prefix is compared, since in one of the cases the crate is destroyed by the
        // time the exit is sent.
        EXPECT_EQ(log.events[1].rfind("exit:", 0), 0u);
        EXPECT_FALSE(source->IsColliding());
        Object::Destroy(pad);
        // Pad and crate are rebuilt at the origin in each round, so the old pair has to be gone
        // before the next begins. In the Destroyed case the crate already is.
        if (ending != Ending::Destroyed)
            Object::Destroy(crate);
        Steps(1);
    }
}

TEST_F(ToolkitPhysicsTest, TriggerPreciseRayFillsTheRecordFromTheHit) {
    GameObject* pad = Make("Pad", {0, 0, 0});
    auto* box = pad->AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = {4, 4, 4};
    auto* source = pad->AddComponent<ObjectTriggerPhysics>();
    // A distance above zero makes the source cast a ray forward from the pad and take the point,
    // distance and normal from the hit.
    source->RaycastDistance = 5.0f;
    ContactRecorder log;
    log.Listen(source->OnCollisionEnterEvent, source->OnCollisionExitEvent);
    Ball("Crate", {0, 0, 1.5f}, 0.5f);
    Steps(2);
    ASSERT_EQ(log.enters.size(), 1u);
    // Forward is +Z: the ray meets the ball's near side at z = 1.
    EXPECT_NEAR(log.enters[0].Point.z, 1.0f, 1e-3f);
    EXPECT_NEAR(log.enters[0].Distance, 1.0f, 1e-3f);
    EXPECT_NEAR(log.enters[0].Normal.z, -1.0f, 1e-3f);
    // Without the ray the record is the nearest point, the normal minus forward.
    source->RaycastDistance = 0.0f;
    // The record of a held contact is renewed while it lasts, so one step after the change is
    // enough. The nearest point, (0, 0, 1), lies on the earlier ray, hence the same distance.
    Steps(1);
    ASSERT_EQ(source->Collisions.size(), 1u);
    EXPECT_NEAR(source->Collisions[0].second.Distance, 1.0f, 1e-3f);
    EXPECT_NEAR(source->Collisions[0].second.Normal.z, -1.0f, 1e-5f);
}

TEST_F(ToolkitPhysicsTest, RaySourceSwitchingCollidersExitsTheOldBeforeEnteringTheNew) {
    GameObject* gun = Make("Gun", {0, 0, 0});
    auto* ray = gun->AddComponent<ObjectRaycastPhysics>();
    GameObject* marker = Make("Ring", {0, 0, 0});
    // The source owns the marker's state: it shows it at the hit point, turned along the surface
    // normal, and hides it when the ray meets nothing.
    ray->HitShot = Ref<Transform>(marker->transform());
    ray->DirectionMode = toolkit::HitDirectionMode::AlongsideNormal;
    ContactRecorder log;
    log.Listen(ray->OnCollisionEnterEvent, ray->OnCollisionExitEvent);
    GameObject* near = Make("Near", {0, 0, 3});
    near->AddComponent<BoxCollider>();
    GameObject* far = Make("Far", {0, 0, 8});
    far->AddComponent<BoxCollider>();
    Steps(1);
    EXPECT_EQ(log.events, std::vector<std::string>{"enter:Near"});
    // The box is centred at z = 3 with its near face half a unit closer.
    EXPECT_NEAR(ray->Distance(), 2.5f, 1e-3f);
    EXPECT_TRUE(marker->activeSelf());
    EXPECT_NEAR(marker->transform()->position().z, 2.5f, 1e-3f);
    EXPECT_NEAR(marker->transform()->forward().z, -1.0f, 1e-3f);

    near->transform()->SetPosition({5, 0, 3});  // out of the way in one step
    Steps(1);
    // Exit and enter fall in the same step, and the old contact is closed first, so a listener
    // never has two open at once.
    EXPECT_EQ(log.events, (std::vector<std::string>{"enter:Near", "exit:Near", "enter:Far"}));
    far->transform()->SetPosition({5, 0, 8});
    Steps(1);
    EXPECT_EQ(log.events.back(), "exit:Far");
    EXPECT_FALSE(marker->activeSelf());
    // With no hit the reported distance is the full reach of the ray.
    EXPECT_FLOAT_EQ(ray->Distance(), ray->MaxDistance);

    // Switched off while holding a contact: the marker goes, no exit is sent.
    far->transform()->SetPosition({0, 0, 8});
    // Takes up the far box again, so there is a held contact to drop.
    Steps(1);
    const std::size_t before = log.events.size();
    // No step follows, so the contact is dropped and the marker hidden inside this call.
    ray->SetEnabled(false);
    EXPECT_EQ(log.events.size(), before);
    EXPECT_FALSE(ray->IsColliding());
    EXPECT_FALSE(marker->activeSelf());
}

TEST_F(ToolkitPhysicsTest, TrackDeltaPositionSweepsThePathMovedAndMissesStandingStill) {
    GameObject* shot = Make("Shot", {0, 0, 0});
    auto* ray = shot->AddComponent<ObjectRaycastPhysics>();
    // In this mode the cast runs from the previous position to the current one, and the facing of
    // the object plays no part.
    ray->Mode = toolkit::CastMode::TrackDeltaPosition;
    ContactRecorder log;
    log.Listen(ray->OnCollisionEnterEvent, ray->OnCollisionExitEvent);
    GameObject* wall = Make("Wall", {3, 0, 0});
    wall->AddComponent<BoxCollider>();
    // Forward points at the wall, but a shot that does not move sweeps nothing.
    shot->transform()->SetForward({1, 0, 0});
    Steps(3);
    EXPECT_TRUE(log.events.empty());
    // The path from x = 0 to x = 5 crosses the wall, whose near face is at 2.5. Neither end of the
    // path lies inside the wall, so a test of positions alone would not find it.
    shot->transform()->SetPosition({5, 0, 0});  // passes through the wall in one step
    Steps(1);
    ASSERT_EQ(log.events, std::vector<std::string>{"enter:Wall"});
    EXPECT_NEAR(log.enters[0].Point.x, 2.5f, 1e-3f);
    // The shot stands still in this step, so the sweep is empty and the contact ends.
    Steps(1);
    EXPECT_EQ(log.events.back(), "exit:Wall");
}

TEST_F(ToolkitPhysicsTest, SolidCollisionHeldFromEnterToExit) {
    GameObject* wall = Make("Wall", {0, 0, 2});
    // Half of the 0.5 depth puts the face towards the ball at z = 1.75, where the contact point is
    // expected.
    wall->AddComponent<BoxCollider>()->size = {4, 4, 0.5f};
    auto* source = wall->AddComponent<toolkit::ObjectColliderPhysics>();
    ContactRecorder log;
    log.Listen(source->OnCollisionEnterEvent, source->OnCollisionExitEvent);
    GameObject* ball = Ball("Ball", {0, 0, 0}, 0.3f);
    auto* rb = ball->GetComponent<Rigidbody>();
    // The ball has 1.45 units to go before it touches, just under half a second at this speed. The
    // velocity is set anew in each round to keep it steady, and the limit of 40 ends the loop if
    // no contact comes.
    for (int i = 0; i < 40 && log.events.empty(); ++i) {
        rb->SetVelocity({0, 0, 3});
        Steps(1);
    }
    ASSERT_EQ(log.events, std::vector<std::string>{"enter:Ball"});
    EXPECT_NEAR(log.enters[0].Point.z, 1.75f, 0.05f);
    EXPECT_TRUE(source->IsColliding());
    for (int i = 0; i < 20; ++i) {
        // Driven away from the wall for the whole loop, so the ball cannot come back and begin a
        // second contact.
        rb->SetVelocity({0, 0, -3});
        Steps(1);
    }
    EXPECT_EQ(log.events, (std::vector<std::string>{"enter:Ball", "exit:Ball"}));
    EXPECT_FALSE(source->IsColliding());
}

TEST_F(ToolkitPhysicsTest, SparkHitsAreAnnouncedOnceEachAndNeverHeld) {
    GameObject* crate = Make("Crate", {0, 0, 3});
    auto* box = crate->AddComponent<BoxCollider>();
    auto* health = crate->AddComponent<ObjectHealthController>();
    GameObject* gun = Make("Gun", {0, 0, 0});
    auto* damage = gun->AddComponent<toolkit::CollisionHealthController>();
    damage->HealthDelta = -2;
    auto* ps = gun->AddComponent<ParticleSystem>();
    // Stops the system's own emission, so that the twelve sparks emitted below are the only ones.
    ps->Stop();
    // With no spread every spark flies straight ahead and meets the crate's near face at z = 2.5.
    ps->shapeAngle = 0;
    ps->startSpeedMin = ps->startSpeedMax = 20;
    // A lifetime loss of 1 uses up a spark at its first hit, so no spark bounces and hits again.
    ps->collision = {.enabled = true, .bounce = 0.2f, .lifetimeLoss = 1.0f};
    auto* sparks = gun->AddComponent<toolkit::ObjectParticlePhysics>();
    ContactRecorder log;
    log.Listen(sparks->OnCollisionEnterEvent, sparks->OnCollisionExitEvent);
    sparks->OnCollisionEnterEvent.AddListener(
        [damage](const toolkit::CollisionData& d) { damage->SetHealth(d); });
    ps->Emit(12);
    // Run by hand for 0.2 s. At speed 20 the face is reached after 0.125 s, so all the sparks
    // arrive within the loop.
    for (int i = 0; i < 10; ++i) ps->Simulate(0.02f);
    ASSERT_EQ(log.events.size(), 12u);
    EXPECT_EQ(log.events[0], "enter:Crate");
    EXPECT_NEAR(log.enters[0].Point.z, 2.5f, 1e-3f);
    EXPECT_EQ(log.enters[0].OtherCollider.Get(), box);
    EXPECT_FALSE(sparks->IsColliding());
    // Each hit takes 2, so twelve hits leave 76. With twelve events recorded in all, that leaves
    // no room for an exit among them.
    EXPECT_FLOAT_EQ(health->Health(), 100 - 12 * 2);
    EXPECT_EQ(ps->particleCount(), 0);  // each spark spent its life on the hit
}

}  // namespace
}  // namespace sd::test
