// The virtual input model on a real world: the hub's choice of device, the post-processor's
// copy onto the avatar, transfers between avatars, configuration from the scene tree, the
// touchscreen-only vibration and the cursor lock.

#include <gtest/gtest.h>

#include "platform/core/LinkValue.h"
#include "platform/core/Log.h"
#include "platform/haptics/Haptics.h"
#include "platform/haptics/RecordingBackend.h"
#include "platform/ui/RectTransform.h"
#include "toolkit/ToolkitFixture.h"
#include "toolkit/controls/MechanicalControllers.h"
#include "toolkit/controls/TouchscreenControllers.h"
#include "toolkit/input/CursorModeInput.h"
#include "toolkit/input/InputTransferController.h"
#include "toolkit/input/InputVibrationController.h"
#include "toolkit/input/ManagerInputController.h"

namespace sd::test {
namespace {

using namespace toolkit;
using Mode = InputHubController::Mode;

/// A controller whose output the test sets by hand.
class HandController : public InputComponentController {};

// A hub with two controllers and no mouse or gamepad. The tests write to the controllers' virtual
// inputs and call Process directly, so no frame, key or finger takes part in the choice of device.
class HubTest : public ToolkitTest {
protected:
    InputHubController* hub = nullptr;
    HandController* keys = nullptr;
    HandController* touch = nullptr;
    void SetUp() override {
        ToolkitTest::SetUp();
        GameObject* go = Make("Hub");
        hub = go->AddComponent<InputHubController>();
        keys = Make("Keyboard", go->transform())->AddComponent<HandController>();
        touch = Make("Touchscreen", go->transform())->AddComponent<HandController>();
        hub->Keyboard = Ref<InputComponentController>(keys);
        hub->Touchscreen = Ref<InputComponentController>(touch);
    }
};

TEST_F(HubTest, TouchWinsOverKeysAndAnIdleStepKeepsTheDevice) {
    int changes = 0;
    hub->OnInputModeChanged.AddListener([&] { ++changes; });
    // Both devices are active in the same step, each through a different kind of value, so the hub
    // has to pick one by rank.
    keys->VirtualInput->Axis = 1;
    touch->VirtualInput->Direction = {0.5f, 0};
    hub->Process();
    EXPECT_EQ(hub->InputMode, Mode::Touchscreen);
    // The hub shares the chosen controller's input and does not copy it: the comparison is between
    // references.
    EXPECT_TRUE(hub->Input == touch->VirtualInput);
    EXPECT_EQ(changes, 1);

    // With both devices idle there is nothing to choose. Falling back to another mode here would
    // flip the layout each time the player lifts a finger.
    touch->VirtualInput->Direction = {0, 0};
    keys->VirtualInput->Axis = 0;
    hub->Process();
    EXPECT_EQ(hub->InputMode, Mode::Touchscreen) << "letting go keeps the touchscreen";
    EXPECT_TRUE(hub->Input == touch->VirtualInput);
    EXPECT_EQ(changes, 1);

    // A pressed button counts as activity just as a deflection does, and with the touchscreen idle
    // the keyboard can take over.
    keys->VirtualInput->SetIsPressed(true);
    hub->Process();
    EXPECT_EQ(hub->InputMode, Mode::Keyboard);
    EXPECT_EQ(changes, 2);
}

TEST_F(HubTest, AModeWithoutItsControllerLeavesTheInputAloneUntilATouch) {
    hub->InputMode = Mode::Keyboard;
    hub->Keyboard.Reset();
    // Kept to show that Process leaves the hub's own input in place, neither cleared nor replaced,
    // while the mode's controller is absent.
    VirtualInputRef fromScene = hub->Input;
    hub->Process();
    EXPECT_EQ(hub->InputMode, Mode::Keyboard);
    EXPECT_TRUE(hub->Input == fromScene);
    touch->VirtualInput->SetIsPressed(true);
    hub->Process();
    EXPECT_EQ(hub->InputMode, Mode::Touchscreen);
    EXPECT_TRUE(hub->Input == touch->VirtualInput);
}

// A full chain on one avatar: a controller, its hub, the post-processor and the avatar's input of
// the same name. Frames drive it, so the tests see what reaches the avatar.
class PostTest : public ToolkitTest {
protected:
    AvatarOverallInput* avatar = nullptr;
    PlayerCameraController* rig = nullptr;
    void SetUp() override {
        ToolkitTest::SetUp();
        avatar = Avatar("Drone", {{"Move", InputType::Direction},
                                  {"Rise", InputType::Axis},
                                  {"Kick", InputType::Button}});
        rig = Rig(avatar->transform());
    }
    // Returns the controller that the test then writes to. It is wired as the hub's keyboard, so a
    // non-zero value makes the hub choose it in its next step.
    HandController* Hand(const std::string& name) {
        InputPostprocessController* p = Post(rig, name);
        auto* c = Device<HandController>(p, "Keyboard");
        p->hub->Keyboard = Ref<InputComponentController>(c);
        return c;
    }
};

TEST_F(PostTest, DirectionsAndAxesAreLimitedOnlyWhenAsked) {
    HandController* move = Hand("Move");
    HandController* rise = Hand("Rise");
    // (3, 4) has length 5 and becomes (0.6, 0.8), which keeps the direction; limiting each
    // component by itself would give (1, 1). The axis is cut from 2.5 to 1.
    move->VirtualInput->Direction = {3, 4};
    rise->VirtualInput->Axis = 2.5f;
    Frames(1);
    EXPECT_TRUE(math::Equal(avatar->FindInput("Move")->Direction, Vec2(0.6f, 0.8f)));
    EXPECT_EQ(avatar->FindInput("Rise")->Axis, 1.0f);

    for (auto* p : rig->gameObject()->GetComponentsInChildren<InputPostprocessController>())
        p->NormalizeMagnitude = false;
    Frames(1);
    EXPECT_TRUE(math::Equal(avatar->FindInput("Move")->Direction, Vec2(3, 4)));
    EXPECT_EQ(avatar->FindInput("Rise")->Axis, 2.5f);
    EXPECT_FALSE(Input::simulateMouseWithTouches()) << "a post-processor turns it off";
}

TEST_F(PostTest, AHeldButtonPressesTheAvatarOnceAndReleasesOnce) {
    // Wanted for the post-processor and hub it builds. The hand controller it returns is replaced
    // below by one that reads a real key.
    Hand("Kick");
    auto* key = Device<MechanicalButtonController>(
        rig->transform()->Find("Kick")->gameObject()->GetComponent<InputPostprocessController>(),
        "Keys");
    key->Name = "K";
    rig->transform()->Find("Kick")->gameObject()->GetComponent<InputHubController>()->Keyboard =
        Ref<InputComponentController>(key);
    int presses = 0, releases = 0;
    avatar->FindInput("Kick")->OnPress.AddListener([&] { ++presses; });
    avatar->FindInput("Kick")->OnRelease.AddListener([&] { ++releases; });
    Key(KeyCode::K, true);
    // The key stays down through several steps, and the press may be raised in the first of them
    // only. The same holds for the release after the next five frames.
    Frames(5);
    Key(KeyCode::K, false);
    Frames(5);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(releases, 1);
}

TEST_F(PostTest, AnInputNameTheAvatarLacksIsOneSetUpError) {
    Hand("Hover");
    // Capturing starts before the first frame, when the missing name is first noticed. Three
    // frames then show that the error is not repeated in every step.
    log::Capture log;
    Frames(3);
    EXPECT_EQ(log.Count(log::Level::Error,
                        "Set-up error: InputPostprocessController at Drone/Rig/Hover: the avatar "
                        "has no input named 'Hover'"),
              1);
}

// The three avatars share some names but not all, and the first two list theirs in different
// orders. Kick is the one input that all of them have.
class TransferTest : public ToolkitTest {
protected:
    AvatarOverallInput* leader = nullptr;
    AvatarOverallInput* wingman = nullptr;
    AvatarOverallInput* spare = nullptr;
    InputTransferController* transfer = nullptr;
    void SetUp() override {
        ToolkitTest::SetUp();
        leader = Avatar("Leader", {{"Move", InputType::Direction},
                                   {"Kick", InputType::Button},
                                   {"Look", InputType::Direction}});
        wingman = Avatar("Wingman", {{"Kick", InputType::Button}, {"Move", InputType::Direction}});
        spare = Avatar("Spare", {{"Kick", InputType::Button}});
        transfer = leader->gameObject()->AddComponent<InputTransferController>();
    }
};

TEST_F(TransferTest, TheSharedNamesFlowAndANewPartnerReleasesTheOld) {
    EXPECT_FALSE(transfer->IsEnabled()) << "no partner yet";
    transfer->SetOtherAvatar(wingman);
    EXPECT_TRUE(transfer->IsEnabled());
    // Look is left out, as the wingman has no such input. The names stand in the leader's order,
    // not the partner's.
    EXPECT_EQ(transfer->ConnectedInputs, (std::vector<std::string>{"Move", "Kick"}));

    leader->FindInput("Move")->Direction = {0.3f, 0.4f};
    leader->FindInput("Kick")->SetIsPressed(true);
    Frames(1);
    EXPECT_TRUE(math::Equal(wingman->FindInput("Move")->Direction, Vec2(0.3f, 0.4f)));
    EXPECT_TRUE(wingman->FindInput("Kick")->isPressed());

    int released = 0;
    wingman->FindInput("Kick")->OnRelease.AddListener([&] { ++released; });
    // The old partner is let go inside this call, before any frame: its button is released with
    // the event and its direction returns to zero. Otherwise it would keep flying on the last
    // values it was sent.
    transfer->SetOtherAvatar(spare);
    EXPECT_EQ(released, 1);
    EXPECT_FALSE(wingman->FindInput("Kick")->isPressed());
    EXPECT_TRUE(math::Equal(wingman->FindInput("Move")->Direction, Vec2(0, 0)));
    Frames(1);
    // The leader still holds Kick, so the new partner gets the press with the next transfer.
    EXPECT_TRUE(spare->FindInput("Kick")->isPressed());

    transfer->SetOtherAvatar(leader);
    EXPECT_FALSE(transfer->IsEnabled()) << "an avatar is no partner of itself";
    EXPECT_FALSE(spare->FindInput("Kick")->isPressed());
}

TEST_F(TransferTest, ReceivingTakesThePartnersInputsAndADestroyedPartnerStopsIt) {
    // In this direction the leader is the side written to, so it is the leader that must be
    // released when the transfer ends.
    transfer->mode = InputTransferController::TransferMode::Receive;
    transfer->SetOtherAvatar(wingman);
    wingman->FindInput("Kick")->SetIsPressed(true);
    Frames(1);
    EXPECT_TRUE(leader->FindInput("Kick")->isPressed());
    Object::Destroy(wingman->gameObject());
    // The link has to notice by itself that its partner is gone, as nothing calls SetOtherAvatar
    // here.
    Frames(2);
    EXPECT_FALSE(transfer->IsEnabled());
    EXPECT_FALSE(leader->FindInput("Kick")->isPressed()) << "this side lets go";
}

TEST_F(TransferTest, ThePartnerAndThePlayerFlagAreSetThroughTheirProperties) {
    // Scenes reach the setters through the registry, as a bound call would.
    LinkValue partner;
    partner.kind = LinkKind::Object;
    partner.object = wingman->gameObject();  // a game object stands for its avatar
    ASSERT_TRUE(transfer->GetTypeInfo()->FindProperty("otherAvatar")->set(*transfer, partner));
    EXPECT_EQ(transfer->otherAvatar(), wingman);
    // Move and Kick are connected, so the property ran the whole setter and did not merely store
    // the partner.
    EXPECT_EQ(transfer->ConnectedInputs.size(), 2u);

    int entered = 0;
    wingman->OnPlayerEnter.AddListener([&] { ++entered; });
    const PropertyInfo* hasPlayer = wingman->GetTypeInfo()->FindProperty("HasPlayer");
    ASSERT_TRUE(hasPlayer->set(*wingman, LinkValue::Bool(true)));
    // Setting the flag to the value it already has succeeds but raises no second event.
    ASSERT_TRUE(hasPlayer->set(*wingman, LinkValue::Bool(true)));
    EXPECT_EQ(entered, 1);
}

// Builds the tree of templates that the manager searches: player, then input name, then device
// name, as in Player0/Move/Keyboard. The components at the leaves hold the settings that are
// copied to a rig's own devices.
class ConfigTest : public ToolkitTest {
protected:
    ManagerInputController* manager = nullptr;
    void SetUp() override {
        ToolkitTest::SetUp();
        GameObject* m = Make("Manager");
        manager = m->AddComponent<ManagerInputController>();
        Transform* player = Make("Player0", m->transform())->transform();
        Transform* move = Make("Move", player)->transform();
        auto* tmpl = Make("Keyboard", move)->AddComponent<MechanicalDirection2DController>();
        tmpl->HorizontalNegativeName = "A";
        tmpl->HorizontalPositiveName = "D";
        // Differs from what the target is given, so the copy can be seen in a number as well as in
        // the names and the type.
        tmpl->VerticalSensitivity = 3;
        tmpl->VirtualInput->Type = InputType::Direction;
        Transform* rise = Make("Rise", player)->transform();
        Make("Keyboard", rise)->AddComponent<MechanicalAxisController>()->PositiveName = "E";
    }
};

TEST_F(ConfigTest, ARigTakesItsDevicesSettingsFromTheTree) {
    AvatarOverallInput* avatar = Avatar("Drone", {{"Move", InputType::Direction}});
    PlayerCameraController* rig = Rig(avatar->transform());
    rig->gameObject()->AddComponent<InputConfigurationController>();
    auto* moveKeys = Device<MechanicalDirection2DController>(Post(rig, "Move"), "Keyboard");
    // The tree has nothing under Look, so its gamepad has to be reported, once and with the full
    // path of names that was looked for.
    InputPostprocessController* look = Post(rig, "Look");
    Device<MechanicalDirection2DController>(look, "Gamepad");
    Device<TouchscreenJoystickController>(look, "Touchscreen");
    log::Capture log;
    Frames(1);
    EXPECT_EQ(moveKeys->HorizontalPositiveName, "D");
    EXPECT_EQ(moveKeys->VerticalSensitivity, 3);
    EXPECT_EQ(moveKeys->VirtualInput->Type, InputType::Direction);
    EXPECT_EQ(log.Count("Input config not found! playerIndex = 0 input name = Look device name = "
                        "Gamepad"),
              1);
    EXPECT_EQ(log.Count("device name = Touchscreen"), 0) << "touch layouts carry their own";
}

TEST_F(ConfigTest, ATemplateOfAnotherTypeCopiesNothing) {
    GameObject* target = Make("Keyboard");
    auto* stick = target->AddComponent<MechanicalDirection2DController>();
    stick->HorizontalPositiveName = "Right";
    log::Capture log;
    // The template found at Rise is an axis controller and the target a two-dimensional one. The
    // types are compared before anything is written, so the target keeps "Right" and the caller
    // gets false.
    EXPECT_FALSE(manager->ApplyInputConfiguration(*stick, 0, "Rise", "Keyboard"));
    EXPECT_EQ(stick->HorizontalPositiveName, "Right");
    EXPECT_TRUE(log.Contains(
        "Input config type mismatch! playerIndex = 0 input name = Rise device name = Keyboard "
        "template = MechanicalAxisController target = MechanicalDirection2DController"));
    // There is no Player1 in the tree, so the call also returns false when the search itself
    // fails.
    EXPECT_FALSE(manager->ApplyInputConfiguration(*stick, 1, "Move", "Keyboard"));
}

// Puts a recorder in place of the haptics backend. Haptics is one instance shared by the whole
// run, so TearDown has to take the recorder out again before the next test.
class VibrationTest : public ToolkitTest {
protected:
    std::shared_ptr<RecordingBackend> recorder = std::make_shared<RecordingBackend>();
    void SetUp() override {
        ToolkitTest::SetUp();
        Haptics::Instance().SetBackend(recorder);
    }
    void TearDown() override {
        Haptics::Instance().SetBackend(nullptr);
        ToolkitTest::TearDown();
    }
};

TEST_F(VibrationTest, OnlyATouchscreenPlayerFeelsTheFrame) {
    GameObject* go = Make("Buzz");
    auto* hub = go->AddComponent<InputHubController>();
    auto* v = go->AddComponent<InputVibrationController>();
    v->Hub = Ref<InputHubController>(hub);
    Haptics::Instance().SetEnabled(false);  // the player's switch is for the game's own taps
    hub->InputMode = Mode::Keyboard;
    // Set by hand because no frames run here: the length of each vibration comes from the current
    // frame's time.
    Time::deltaTime = 0.016f;
    v->Vibrate(1, 1);
    hub->InputMode = Mode::Touchscreen;
    v->Vibrate(1, 1);
    // 19.9 ms is cut to whole milliseconds, giving 19 and not 20. A single non-zero argument, here
    // 0.5, is enough to vibrate.
    Time::deltaTime = 0.0199f;
    v->Vibrate(0, 0.5f);
    // Neither this call nor the one after Power is set to 0 may reach the backend, which is why
    // two calls are expected in all.
    v->Vibrate(0, 0);
    v->Power = 0;
    v->Vibrate(1, 1);
    // Restored ahead of the assertions: a failed ASSERT leaves the test at once and would pass the
    // disabled switch on to later tests.
    Haptics::Instance().SetEnabled(true);
    // Guards the call to front below, which needs at least one entry.
    ASSERT_FALSE(recorder->Calls().empty());
    std::vector<std::string> calls = recorder->Calls();
    if (calls.front().starts_with("getSystemService"))
        calls.erase(calls.begin());  // asked once in the run, perhaps by an earlier test
    EXPECT_EQ(calls, (std::vector<std::string>{"vibrate 16", "vibrate 19"}));
    // 0.02f is stored slightly below 0.02, so cutting off the decimals of the exact product would
    // give 19. The conversion must still answer 20.
    EXPECT_EQ(InputVibrationController::FrameMilliseconds(0.02f), 20);
}

TEST_F(ToolkitTest, TheCursorLockHoldsUntilEscapeAndReturnsWithIt) {
    // The cursor's state is static and outlives a test, so it is cleared both here and at the end.
    Cursor::Reset();
    Make("Cursor")->AddComponent<CursorModeInput>();
    Frames(1);
    EXPECT_TRUE(Cursor::locked());
    EXPECT_FALSE(Cursor::visible());
    Key(KeyCode::Escape, true);
    // The motion arrives in the same frame as the escape key, so the axis must already read zero
    // in the frame that frees the pointer.
    Input::Inject(MouseMoveEvent{.position = {50, 0}});
    Frames(1);
    EXPECT_TRUE(Cursor::suspended());
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f) << "a freed pointer does not turn the view";
    Frames(20);  // the routine asks again; the suspension holds
    EXPECT_TRUE(Cursor::suspended());
    // The key has to come up for a frame first, since a key that is still held gives no new press
    // to bring the lock back.
    Key(KeyCode::Escape, false);
    Frames(1);
    Key(KeyCode::Escape, true);
    Frames(1);
    EXPECT_TRUE(Cursor::locked());
    // With an unlocked pointer a mouse button can stand in for a finger, and pressing it here
    // would look like a touch in the corner of the screen.
    Input::Inject(MouseButtonEvent{.button = 0, .down = true, .position = {5, 5}});
    Frames(1);
    EXPECT_EQ(Input::touchCount(), 0) << "a locked pointer's button is not a finger";
    Cursor::Reset();
}

}  // namespace
}  // namespace sd::test
