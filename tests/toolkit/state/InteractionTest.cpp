// Focus and use on real physics: senders probing from an avatar's eyes towards the point the
// player looks at, receivers counting who focuses them, pickups carried away.

#include <gtest/gtest.h>

#include "platform/physics/Collider.h"
#include "toolkit/input/AvatarOverallInput.h"
#include "toolkit/state/InteractionReceiverController.h"
#include "toolkit/state/InteractionSenderController.h"
#include "toolkit/state/StateFixture.h"

namespace sd::test {
namespace {

using namespace sd::toolkit;

// Sets up avatars that look and boxes that can be used. A sender probes from its eyes towards the
// input's look position as frames run, and focuses the receiver it hits; pressing the Interact
// button, or calling Perform, then raises the receiver's perform event. The receiver counts its
// focusing senders and signals when the first arrives and the last leaves. Tests set a look
// position first and step a frame before reading the result.
class InteractionTest : public StateTest {
protected:
    struct Avatar {
        AvatarOverallInput* input = nullptr;
        InteractionSenderController* sender = nullptr;
        VirtualInputComponent* button = nullptr;
    };
    Avatar MakeAvatar(const std::string& name, const Vec3& at) {
        GameObject* root = Make(name);
        // Kept inactive until the input entry, ray origin and length are set, so the components
        // wake fully configured.
        root->SetActive(false);
        root->transform()->SetPosition(at);
        GameObject* eyes = Make("Eyes", root->transform());
        eyes->transform()->SetLocalPosition({0, 1.6f, 0});
        Avatar a;
        a.input = root->AddComponent<AvatarOverallInput>();
        InputEntry interact;
        interact.key = "Interact";
        a.input->Inputs.push_back(interact);
        a.sender = root->AddComponent<InteractionSenderController>();
        a.sender->RayOrigin = eyes->transform();
        // Long enough for the boxes placed about 2 m ahead.
        a.sender->RayLength = 3.0f;
        root->SetActive(true);
        // Looked up after activation, when the input component has woken with its entry.
        a.button = a.input->FindInput("Interact");
        return a;
    }
    // A usable 1 m box standing 2 m in front of the origin at eye height.
    InteractionReceiverController* Usable(const std::string& name, const Vec3& at) {
        GameObject* go = Make(name);
        go->transform()->SetPosition(at);
        go->AddComponent<BoxCollider>()->size = {1, 1, 1};
        return go->AddComponent<InteractionReceiverController>();
    }
};

TEST_F(InteractionTest, LookingAtAReceiverFocusesItAndThePressUsesIt) {
    auto* lever = Usable("Lever", {0, 1.6f, 2});
    int active = 0, inactive = 0, used = 0;
    lever->OnInteractionActive.AddListener([&] { ++active; });
    lever->OnInteractionInactive.AddListener([&] { ++inactive; });
    lever->OnInteractionPerform.AddListener([&](InteractionSenderController*) { ++used; });
    Avatar a = MakeAvatar("Walker", {0, 0, 0});
    a.input->LookPosition = {0, 1.6f, 2};
    Frames(2);
    EXPECT_EQ(a.sender->Receiver(), lever);
    EXPECT_EQ(lever->FocusCount(), 1);
    a.button->SetIsPressed(true);
    // The release adds nothing: one press and release counts as one use.
    a.button->SetIsPressed(false);
    EXPECT_EQ(used, 1);

    a.input->LookPosition = {0, 1.6f, -2};  // away: nothing in reach
    Frames(1);
    EXPECT_FALSE(a.sender->HasReceiver());
    // With no receiver in focus a press reaches nobody, so the count stays at one.
    a.button->SetIsPressed(true);
    EXPECT_EQ(used, 1);
    // Focus lasted over two frames yet was announced once: the events mark changes, not frames.
    EXPECT_EQ(active, 1);
    EXPECT_EQ(inactive, 1);

    a.input->LookPosition = a.sender->RayOrigin->position();  // no direction: a miss
    Frames(1);
    EXPECT_FALSE(a.sender->HasReceiver());
}

TEST_F(InteractionTest, TwoSendersMakeTheReceiverActiveOnceAndInactiveOnce) {
    auto* door = Usable("Door", {0, 1.6f, 2});
    std::vector<std::string> heard;
    door->OnInteractionActive.AddListener([&] { heard.push_back("active"); });
    door->OnInteractionInactive.AddListener([&] { heard.push_back("inactive"); });
    // The avatars stand 0.3 m to either side, about 2.02 m from the point they both look at,
    // within the 3 m reach.
    Avatar one = MakeAvatar("One", {-0.3f, 0, 0});
    Avatar two = MakeAvatar("Two", {0.3f, 0, 0});
    one.input->LookPosition = two.input->LookPosition = {0, 1.6f, 2};
    Frames(1);
    EXPECT_EQ(door->FocusCount(), 2);
    one.sender->SetEnabled(false);  // disabled: unfocuses
    // The count drops at once, without a frame. The door stays active because the second sender
    // still looks at it.
    EXPECT_EQ(door->FocusCount(), 1);
    two.input->LookPosition = {0, 5, -5};
    Frames(1);
    // Two focuses and two unfocuses gave one event of each kind, for the first arrival and the
    // last departure.
    EXPECT_EQ(heard, (std::vector<std::string>{"active", "inactive"}));

    // A locked focus event neither lists the sender nor makes the receiver active.
    door->OnSenderFocused.Locked = true;
    two.input->LookPosition = {0, 1.6f, 2};
    Frames(1);
    // The sender still holds the door on its own side; only the receiver's list and events are
    // held back by the lock.
    EXPECT_EQ(two.sender->Receiver(), door);
    EXPECT_EQ(door->FocusCount(), 0);
    EXPECT_EQ(heard.size(), 2u);

    log::Capture capture;
    door->SetEnabled(false);
    // One sender is disabled and the other still holds the door, and the message comes once,
    // during the call itself.
    EXPECT_EQ(capture.Count("Receiver has been disabled"), 1);
}

TEST_F(InteractionTest, ThickProbesFindWhatThinRaysMissAndLocksSilenceTheUse) {
    auto* post = Usable("Post", {0.6f, 1.6f, 2});  // 0.1 m beside the line of sight
    post->transform()->SetLocalScale({0.2f, 1, 1});
    // This is the position that counts. At a fifth of its width the post spans x = 0.15 to 0.35,
    // so a thin ray along x = 0 misses it.
    post->transform()->SetPosition({0.25f, 1.6f, 2});
    Avatar a = MakeAvatar("Walker", {0, 0, 0});
    a.input->LookPosition = {0, 1.6f, 2};
    a.sender->RayThickness = 0.0f;
    Frames(1);
    EXPECT_FALSE(a.sender->HasReceiver());
    // Thickness acts as a radius: 0.2 bridges the 0.15 m gap, where half of that would not.
    a.sender->RayThickness = 0.2f;
    Frames(1);
    EXPECT_EQ(a.sender->Receiver(), post);
    int used = 0;
    post->OnInteractionPerform.AddListener([&](InteractionSenderController*) { ++used; });
    post->OnInteractionPerform.Locked = true;
    // Performing directly leaves the button out, so the silence can come only from the locked
    // event.
    a.sender->Perform();
    EXPECT_EQ(used, 0);
}

TEST_F(InteractionTest, APickupIsCarriedByTheSenderAndCannotTakeItsOwnAncestor) {
    auto* lantern = Usable("Lantern", {0, 1.6f, 2});
    lantern->gameObject()->AddComponent<ObjectPickupController>();
    Avatar a = MakeAvatar("Walker", {0, 0, 0});
    a.input->LookPosition = {0, 1.6f, 2};
    Frames(1);
    a.sender->Perform();
    EXPECT_EQ(lantern->transform()->parent(), a.sender->transform());
    // The lantern changes parent but keeps its place in the world.
    EXPECT_EQ(lantern->transform()->position(), Vec3(0, 1.6f, 2));

    // A receiver that is the sender's own ancestor stays where it is.
    GameObject* cart = Make("Cart");
    cart->AddComponent<BoxCollider>()->size = {0.1f, 0.1f, 0.1f};
    auto* cartReceiver = cart->AddComponent<InteractionReceiverController>();
    cart->AddComponent<ObjectPickupController>();
    // The cart is now the sender's parent, so picking it up would make a loop in the hierarchy.
    a.sender->transform()->SetParent(cart->transform());
    Frames(1);
    log::Capture capture;
    // Raised by hand because the avatar is not looking at the cart, which lies at its feet.
    cartReceiver->OnInteractionPerform.Invoke(a.sender);
    EXPECT_EQ(cart->transform()->parent(), nullptr);
    EXPECT_EQ(a.sender->transform()->parent(), cart->transform());
}

}  // namespace
}  // namespace sd::test

namespace sd::test {
namespace {

// Loads event fields from JSON in two forms: an object with a lock and a call list, or a bare
// array of calls, which leaves the event unlocked.
TEST_F(StateTest, ScenesLockEventsInDataAndKeepTheirCalls) {
    auto* receiver = Make("Post")->AddComponent<toolkit::InteractionReceiverController>();
    const TypeInfo* info = TypeRegistry::Get().Find("InteractionReceiverController");
    ASSERT_NE(info, nullptr);
    LoadContext ctx;
    ctx.file = "test.json";
    ReadFields(Json::parse(R"({"OnSenderFocused": {"Locked": true, "calls": []},
                               "OnInteractionPerform": [],
                               "OnSenderUnfocused": {"Locked": 1}})"),
               receiver, *info, ctx);
    EXPECT_TRUE(receiver->OnSenderFocused.Locked);
    EXPECT_FALSE(receiver->OnInteractionPerform.Locked);
    EXPECT_FALSE(receiver->OnSenderUnfocused.Locked);  // not a truth value: refused
    // The one error is the number given for Locked; the array form and the object form are both
    // accepted.
    EXPECT_EQ(ctx.errors, 1);
}

}  // namespace
}  // namespace sd::test
