// A seat entered through the player's rig: the interact key goes through the rig's keyboard
// controller to the walker's sender, the walker sits down, the rig moves on to the cart in
// the same step (its old layout switched off there) and then drives the cart.

#include <gtest/gtest.h>

#include "platform/core/Template.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "toolkit/ToolkitFixture.h"
#include "toolkit/avatar/AvatarSeatController.h"
#include "toolkit/avatar/CharacterBasicController.h"
#include "toolkit/camera/CameraCollisionController.h"
#include "toolkit/controls/MechanicalControllers.h"
#include "toolkit/state/InteractionReceiverController.h"
#include "toolkit/state/InteractionSenderController.h"
#include "toolkit/state/ParameterLinkerController.h"

namespace sd::test {
namespace {

using namespace sd::toolkit;

// Plays a whole ride through injected key events: sit down, drive the cart, get out. A key reaches
// a device controller, then the hub and post-processor of the same input name, and from there the
// avatar the rig currently drives. The walker's sender aims at a post on the cart, whose receiver
// tells the seat to take the walker in; the rig then binds to the cart, and back to the walker
// after the exit. SetUp wires both avatars while they are inactive, because rig, sender and seat
// refer to objects made along the way.
class RigSeatTest : public ToolkitTest {
protected:
    // Builds a template of one empty object directly from text: "CartLayout" gives {"objects":
    // [{"name": "CartLayout"}]}. The name goes in unescaped, so it must hold no quotes or
    // backslashes. Tests tell the layouts apart by it.
    std::shared_ptr<Template> Layout(const std::string& name) {
        auto t = std::make_shared<Template>();
        t->data = Json::parse(R"({"objects": [{"name": ")" + name + R"("}]})");
        t->path = "test/" + name + ".json";
        return t;
    }
    void Body(GameObject* go, float height) {
        auto* box = go->AddComponent<BoxCollider>();
        box->size = {0.6f, height, 0.6f};
        // Lifting the box by half its height puts its underside on the object's origin: 1.8 high
        // gives a centre of 0.9.
        box->centre = {0, height / 2, 0};
        go->AddComponent<Rigidbody>()->constraints = RigidbodyConstraints::FreezeRotation;
    }
    void KeyButton(InputPostprocessController* post, const char* key) {
        auto* button = Device<MechanicalButtonController>(post, "Keyboard");
        button->Name = key;
        // The device object alone is not enough; the hub reads the keyboard through this slot.
        // Post has already added the hub, so the lookup finds it.
        post->gameObject()->GetComponent<InputHubController>()->Keyboard =
            Ref<InputComponentController>(button);
    }
    void SetUp() override {
        ToolkitTest::SetUp();
        GameObject* floor = Make("Floor");
        floor->transform()->SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->size = {60, 1, 60};

        // The walker has Interact but no Exit, the cart has Exit but no Interact, and both have
        // Movement. The same keys therefore act differently depending on which avatar the rig
        // drives.
        walker =
            Avatar("Walker", {{"Interact", InputType::Button}, {"Movement", InputType::Direction}});
        walker->gameObject()->SetActive(false);
        walker->AvatarLayoutPrefab = Layout("WalkerLayout");
        walker->gameObject()->AddComponent<CameraCollisionController>();
        Body(walker->gameObject(), 1.8f);
        walker->gameObject()->AddComponent<CharacterBasicController>();
        GameObject* eyes = Make("Eyes", walker->transform());
        eyes->transform()->SetLocalPosition({0, 1.6f, 0});
        sender = walker->gameObject()->AddComponent<InteractionSenderController>();
        sender->RayOrigin = eyes->transform();
        // The ray starts at eye height 1.6. The seat post is 0.3 deep around z 2, so its near face
        // is at 1.85, well within a length of 3.
        sender->RayLength = 3;
        // The extra object puts the rig two levels below the walker, which the link path
        // "../../.." in the test counts on.
        GameObject* mount = Make("RigMount", walker->transform());
        rig = Rig(mount->transform());
        rig->AvatarLayoutParent = rig->transform();
        KeyButton(Post(rig, "Interact"), "E");
        KeyButton(Post(rig, "Exit"), "F");
        auto* move = Device<MechanicalDirection2DController>(Post(rig, "Movement"), "Keyboard");
        move->VerticalPositiveName = "W";
        move->VerticalNegativeName = "S";
        move->HorizontalPositiveName = "D";
        move->HorizontalNegativeName = "A";
        move->transform()->parent()->gameObject()->GetComponent<InputHubController>()->Keyboard =
            Ref<InputComponentController>(move);

        cart = Avatar("Cart", {{"Exit", InputType::Button}, {"Movement", InputType::Direction}});
        cart->gameObject()->SetActive(false);
        cart->transform()->SetPosition({0, 0, 2});
        cart->AvatarLayoutPrefab = Layout("CartLayout");
        cart->gameObject()->AddComponent<CameraCollisionController>();
        Body(cart->gameObject(), 0.5f);
        // Unlike the walker's speed of 2, so both the distance driven and the linked value show
        // which avatar is in use.
        cart->gameObject()->AddComponent<CharacterBasicController>()->MoveSpeed = 6;
        GameObject* post = Make("SeatPost", cart->transform());
        // With the cart at {0, 0, 2} the post ends up at {0, 1.6, 2}, level with the walker's eyes
        // and exactly at the LookPosition set below.
        post->transform()->SetLocalPosition({0, 1.6f, 0});
        post->AddComponent<BoxCollider>()->size = {0.3f, 0.3f, 0.3f};
        auto* receiver = post->AddComponent<InteractionReceiverController>();
        GameObject* seatGo = Make("Seat", cart->transform());
        seatGo->transform()->SetLocalPosition({0, 0.5f, 0});
        seat = seatGo->AddComponent<AvatarSeatController>();
        seat->InteractionReceiver = receiver;
        cart->gameObject()->SetActive(true);
        walker->gameObject()->SetActive(true);
        walker->LookPosition = {0, 1.6f, 2};
    }
    AvatarOverallInput* walker = nullptr;
    AvatarOverallInput* cart = nullptr;
    InteractionSenderController* sender = nullptr;
    PlayerCameraController* rig = nullptr;
    AvatarSeatController* seat = nullptr;
};

TEST_F(RigSeatTest, ThePressSeatsTheWalkerAndTheRigThenDrivesTheCart) {
    // A HUD line on the rig reports whoever the rig drives.
    GameObject* hud = Make("Hud", rig->transform());
    // The link reads MoveSpeed from the avatar the rig drives and writes it to the walker's
    // JumpPower. Nothing else here sets JumpPower, so its value tells which avatar the source was
    // bound to.
    auto* grounded = hud->AddComponent<ParameterLinkerController>();
    grounded->CustomEntryComponent = rig;
    grounded->CustomEntryParameter = "ControllableAvatar";
    ParameterLink l;
    l.name = "Grounded";
    l.SourceEntryPoint = EntryPointMode::CustomEntryPoint;
    l.SourceComponentType = "CharacterBasicController";
    l.SourceParameterName = "MoveSpeed";
    l.TargetComponentType = "CharacterBasicController";
    // Counted from the HUD line: up to the rig, up to the mount, up to the walker.
    l.TargetObjectPath = "../../..";
    l.TargetParameterName = "JumpPower";
    grounded->Links.push_back(l);

    Frames(20);
    ASSERT_EQ(rig->ControllableAvatar.Get(), walker);
    ASSERT_TRUE(rig->lastAvatarLayout);
    // A reference kept from before the switch, since rig->lastAvatarLayout will point to the
    // cart's layout by then; it turns empty when the object is destroyed.
    Ref<GameObject> walkerLayout = rig->lastAvatarLayout;
    EXPECT_EQ(walkerLayout->name, "WalkerLayout");
    EXPECT_EQ(sender->Receiver(), seat->InteractionReceiver.Get());
    EXPECT_EQ(grounded->customEntryPoint.Get(), walker->transform());
    auto* walkerBasic = walker->gameObject()->GetComponent<CharacterBasicController>();
    EXPECT_EQ(walkerBasic->JumpPower, 2.0f);  // its own MoveSpeed

    Key(KeyCode::E, true);
    Frames(3);
    Key(KeyCode::E, false);
    EXPECT_EQ(walker->transform()->parent(), seat->transform());
    EXPECT_EQ(rig->ControllableAvatar.Get(), cart);
    EXPECT_FALSE(walkerLayout);  // switched off in that step and gone at its end
    ASSERT_TRUE(rig->lastAvatarLayout);
    EXPECT_EQ(rig->lastAvatarLayout->name, "CartLayout");
    EXPECT_EQ(grounded->customEntryPoint.Get(), cart->transform());  // bound again

    const float z = cart->transform()->position().z;
    Key(KeyCode::W, true);
    Frames(25);
    Key(KeyCode::W, false);
    // At full speed 25 frames of 0.02 s make 6 * 0.5 = 3 m. Half of that is asked for, which
    // leaves room for the start and still rules out a cart that stands still.
    EXPECT_GT(cart->transform()->position().z, z + 1.5f);  // about 6 m/s for half a second
    EXPECT_EQ(walker->transform()->parent(), seat->transform());
    EXPECT_EQ(walkerBasic->JumpPower, 6.0f);  // the cart's, through the rig

    // F reaches an Exit input only because the rig now drives the cart; the walker has none.
    Key(KeyCode::F, true);
    Frames(3);
    Key(KeyCode::F, false);
    // Two more frames give the rig time to bind to the walker again after it has left the seat.
    Frames(2);
    EXPECT_EQ(walker->transform()->parent(), nullptr);
    EXPECT_EQ(rig->ControllableAvatar.Get(), walker);
}

}  // namespace
}  // namespace sd::test
