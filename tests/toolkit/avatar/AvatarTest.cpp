// The basic avatar on real physics (ground ray, jumps, landing) and seats taking a rider in
// and letting it out with the carrier's motion.

#include <gtest/gtest.h>

#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "toolkit/avatar/AvatarSeatController.h"
#include "toolkit/avatar/CharacterBasicController.h"
#include "toolkit/camera/CameraCollisionController.h"
#include "toolkit/input/AvatarOverallInput.h"
#include "toolkit/state/InteractionReceiverController.h"
#include "toolkit/state/InteractionSenderController.h"
#include "toolkit/state/StateFixture.h"

namespace sd::test {
namespace {

using namespace sd::toolkit;

// Drives a walker, and a cart with a seat, through a stepped physics world and checks ground
// state, speed, parents and colliders. The walker tests write its virtual inputs directly, run
// some frames and read the result, so no key or rig takes part. The seat tests raise the
// receiver's perform event by hand, with the walker's sender as argument, to seat it, and press
// the cart's own Exit button to let it out. Walker and cart are put together while inactive and
// switched on last.
class AvatarTest : public StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        ASSERT_TRUE(
            Physics::LoadSettingsFile(std::string(SD_SOURCE_DIR) + "/content/physics.json"));
    }
    void TearDown() override {
        StateTest::TearDown();
        // The settings are loaded through a static call and outlive the fixture, so they are reset
        // here to stay out of the next test.
        Physics::ResetSettings();
    }
    GameObject* Floor() {
        GameObject* go = Make("Floor");
        // A box 1 high centred at -0.5 has its top at -0.5 + 0.5 = 0, so a walker placed at y 0
        // stands on it.
        go->transform()->SetPosition({0, -0.5f, 0});
        go->AddComponent<BoxCollider>()->size = {40, 1, 40};
        return go;
    }
    static InputEntry Entry(const std::string& key, InputType type) {
        InputEntry e;
        e.key = key;
        e.value->Type = type;
        return e;
    }
    // A capsule walker with its feet at `at`.
    CharacterBasicController* Walker(const Vec3& at, bool withBody = true) {
        GameObject* go = Make("Walker");
        // Kept inactive until the inputs, collider and ray origin are set, so that activation at
        // the end finds the walker complete.
        go->SetActive(false);
        go->transform()->SetPosition(at);
        auto* input = go->AddComponent<AvatarOverallInput>();
        input->Inputs = {Entry("Movement", InputType::Direction), Entry("Jump", InputType::Button),
                         Entry("Interact", InputType::Button)};
        // Without a body the walker has neither collider nor rigidbody, but still has its inputs,
        // controller and sender; the seat must cope with such a rider.
        if (withBody) {
            auto* capsule = go->AddComponent<CapsuleCollider>();
            capsule->radius = 0.3f;
            capsule->height = 1.8f;
            // Half the height of 1.8, so the capsule's lower end falls on the object's origin and
            // `at` is where the feet are.
            capsule->centre = {0, 0.9f, 0};
            auto* rb = go->AddComponent<Rigidbody>();
            rb->constraints = RigidbodyConstraints::FreezeRotation;
        }
        auto* basic = go->AddComponent<CharacterBasicController>();
        go->AddComponent<InteractionSenderController>()->RayOrigin = go->transform();
        go->SetActive(true);
        return basic;
    }
    // Callers use the result without a check, so `name` must be one of the three inputs listed in
    // Walker.
    VirtualInputComponent* In(CharacterBasicController* c, const char* name) {
        return c->input->FindInput(name);
    }
};

TEST_F(AvatarTest, WalksTheWayItLooksAndLandsOnceAfterAFall) {
    Floor();
    CharacterBasicController* w = Walker({0, 1.0f, 0});
    std::vector<std::string> heard;
    w->OnLand.AddListener([&] { heard.push_back("land"); });
    w->OnAirborne.AddListener([&] { heard.push_back("air"); });
    // At 0.02 s a frame this is 1.2 s, enough to drop the 1 m to the floor and settle.
    Frames(60);
    EXPECT_TRUE(w->IsGrounded());
    EXPECT_EQ(heard, (std::vector<std::string>{"land"}));  // never on the ground before

    // A yaw of 90 turns forward from +z to +x, so Movement {0, 1} should raise x and leave z
    // alone.
    w->input->LookRotation = math::Euler({20, 90, 0});  // pitch does not tilt the walk
    In(w, "Movement")->Direction = {0, 1};
    Frames(50);
    const Vec3 p = w->transform()->position();
    EXPECT_NEAR(p.x, 2.0f, 0.15f);  // MoveSpeed 2 along +x for a second
    EXPECT_NEAR(p.z, 0.0f, 0.05f);
    EXPECT_NEAR(math::ToEuler(w->transform()->rotation()).x, 0.0f, 1e-3f);

    In(w, "Movement")->Direction = {0, 0};
    // The press is let go while the walker is still in the air. Held until landing it would start
    // another jump and add a second "air" to the list.
    In(w, "Jump")->SetIsPressed(true);
    Frames(3);
    In(w, "Jump")->SetIsPressed(false);
    Frames(100);
    EXPECT_EQ(heard, (std::vector<std::string>{"land", "air", "land"}));
}

TEST_F(AvatarTest, AHeldJumpSetsTheSpeedWhileTheRayHitsAndAnAirbornePressDoesNothing) {
    Floor();
    CharacterBasicController* w = Walker({0, 0.0f, 0});
    Frames(10);
    ASSERT_TRUE(w->IsGrounded());
    In(w, "Jump")->SetIsPressed(true);
    int upward = 0;
    float top = 0.0f;
    // Stepping one frame at a time catches the launch speed and the highest point, which a single
    // call for 30 frames would skip over.
    for (int k = 0; k < 30; ++k) {
        Frames(1);
        if (w->rigidbody->velocity().y > 4.5f)
            ++upward;
        top = std::max(top, w->transform()->position().y);
    }
    EXPECT_GE(upward, 1);
    EXPECT_GT(top, 0.5f);
    // Released now so that the press made in the air below is a new one and not the old one still
    // held.
    In(w, "Jump")->SetIsPressed(false);
    // At the top of the arc a press changes nothing.
    while (w->rigidbody->velocity().y > 0.0f) Frames(1);
    EXPECT_FALSE(w->IsGrounded());
    In(w, "Jump")->SetIsPressed(true);
    Frames(1);
    // A jump would have set the speed above 4.5 again; without one it stays at or below zero, and
    // gravity only lowers it.
    EXPECT_LT(w->rigidbody->velocity().y, 0.5f);
}

TEST_F(AvatarTest, TheGroundRayIsBlindToTheAvatarItStartsIn) {
    CharacterBasicController* w = Walker({0, 10, 0});  // nothing below but itself
    // With gravity off the walker hangs at height 10, so the capsule around the ray's start is the
    // only thing the ray could report.
    w->rigidbody->useGravity = false;
    Frames(5);
    EXPECT_FALSE(w->IsGrounded());
    EXPECT_FALSE(w->GroundBelow());
}

class SeatTest : public AvatarTest {
protected:
    // A cart carrying a seat, with the cart's own inputs and camera collision on its root.
    void SetUp() override {
        AvatarTest::SetUp();
        Floor();
        cart = Make("Cart");
        // The seat gets its receiver only after it is added, so the cart stays inactive until that
        // link is in place.
        cart->SetActive(false);
        cart->transform()->SetPosition({0, 0.5f, 3});
        cart->AddComponent<BoxCollider>()->size = {1.5f, 0.5f, 2};
        cartBody = cart->AddComponent<Rigidbody>();
        // Nothing holds the cart up, so gravity is off to keep it at its height while a test
        // pushes it along z.
        cartBody->useGravity = false;
        auto* input = cart->AddComponent<AvatarOverallInput>();
        input->Inputs = {Entry("Exit", InputType::Button)};
        cart->AddComponent<CameraCollisionController>();
        GameObject* seatGo = Make("Seat", cart->transform());
        seatGo->transform()->SetLocalPosition({0, 0.5f, 0});
        GameObject* post = Make("Post", cart->transform());
        post->AddComponent<BoxCollider>()->size = {0.2f, 1, 0.2f};
        receiver = post->AddComponent<InteractionReceiverController>();
        seat = seatGo->AddComponent<AvatarSeatController>();
        seat->InteractionReceiver = receiver;
        cart->SetActive(true);
        // The button belongs to the cart, not to the rider: leaving is asked of the carrier. The
        // pointer is borrowed from the cart's input component.
        exitButton = input->FindInput("Exit");
    }
    GameObject* cart = nullptr;
    Rigidbody* cartBody = nullptr;
    InteractionReceiverController* receiver = nullptr;
    AvatarSeatController* seat = nullptr;
    VirtualInputComponent* exitButton = nullptr;
};

TEST_F(SeatTest, AUseSeatsTheRiderAndTheExitLeavesWithTheCarriersMotion) {
    CharacterBasicController* w = Walker({0, 0, 0});
    auto* sender = w->GetComponent<InteractionSenderController>();
    int entered = 0, left = 0;
    seat->OnEnter.AddListener([&] { ++entered; });
    seat->OnExit.AddListener([&] { ++left; });
    Frames(5);
    const Vec3 before = w->transform()->position();
    // Stands in for the sender's ray and the Interact key, so the test depends on the seat alone.
    receiver->OnInteractionPerform.Invoke(sender);
    EXPECT_EQ(w->transform()->parent(), seat->transform());
    // Taking a seat changes the parent but keeps the world position; the rider is not snapped to
    // the seat.
    EXPECT_LT(glm::length(w->transform()->position() - before), 1e-4f);
    // A kinematic body with its colliders off follows its parent and cannot push against the cart
    // it sits in.
    EXPECT_TRUE(w->rigidbody->isKinematic);
    for (Collider* c : w->rigidbody->GetColliders()) EXPECT_FALSE(c->IsEnabled());
    receiver->OnInteractionPerform.Invoke(sender);  // occupied: ignored
    EXPECT_EQ(entered, 1);

    cartBody->SetVelocity({0, 0, 2});
    Frames(10);
    EXPECT_GT(w->transform()->position().z, before.z + 0.3f);  // carried along
    // No frame runs before the checks, so the seat has to release the rider inside this call.
    exitButton->SetIsPressed(true);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(w->transform()->parent(), nullptr);  // beside the cart: the cart is a root
    EXPECT_FALSE(w->rigidbody->isKinematic);
    EXPECT_NEAR(w->rigidbody->velocity().z, 2.0f, 1e-3f);
    for (Collider* c : w->rigidbody->GetColliders()) EXPECT_TRUE(c->IsEnabled());
    exitButton->SetIsPressed(false);
    exitButton->SetIsPressed(true);  // a free seat: ignored
    EXPECT_EQ(left, 1);
}

// Once seated, this walker lies below the cart's rigidbody, and a search for a body that climbed
// through the parents would find the cart's. Checking cartBody after both steps shows that neither
// entering nor leaving switches it to kinematic.
TEST_F(SeatTest, ARiderWithoutABodyIsOnlyReparentedAndTheCarrierKeepsItsOwn) {
    CharacterBasicController* w = Walker({0, 0, 0}, false);
    auto* sender = w->GetComponent<InteractionSenderController>();
    Frames(2);
    receiver->OnInteractionPerform.Invoke(sender);
    EXPECT_EQ(w->transform()->parent(), seat->transform());
    EXPECT_FALSE(cartBody->isKinematic);
    exitButton->SetIsPressed(true);
    EXPECT_EQ(w->transform()->parent(), nullptr);
    EXPECT_FALSE(cartBody->isKinematic);
}

TEST_F(SeatTest, WithoutCameraCollisionAboveTheRiderLeavesToTheSceneRootAtRest) {
    // Destruction takes effect at the end of a frame, so one frame must pass before the rider sits
    // down.
    Object::Destroy(cart->GetComponent<CameraCollisionController>());
    Frames(1);
    CharacterBasicController* w = Walker({0, 0, 0});
    receiver->OnInteractionPerform.Invoke(w->GetComponent<InteractionSenderController>());
    cartBody->SetVelocity({0, 0, 2});
    Frames(5);
    exitButton->SetIsPressed(true);
    EXPECT_EQ(w->transform()->parent(), nullptr);
    // The cart moves at 2 along z, yet the rider gets none of it: the carrier's motion is handed
    // over only when camera collision is found above the seat.
    EXPECT_EQ(w->rigidbody->velocity(), Vec3(0.0f));
}

}  // namespace
}  // namespace sd::test
