// The layout pieces: the layout follows the device in use, prompts name the bindings of
// the device in use, a rectangle follows another, and listeners go with their component.

#include <gtest/gtest.h>

#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "toolkit/ToolkitFixture.h"
#include "toolkit/controls/LayoutUI.h"
#include "toolkit/controls/MechanicalControllers.h"
#include "toolkit/controls/TouchscreenControllers.h"

namespace sd::test {
namespace {

using namespace toolkit;
using Mode = InputHubController::Mode;

// Checks interface pieces that react to the input hubs. The tests set a hub's mode by hand and
// then invoke its change event, since writing the mode alone tells no listener; the switch and the
// prompts answer within that call. A frame has to run first, because it is then that the
// components find their hubs and add their listeners. The fixture attaches its own listeners
// before any frame, so the switch's first choice is recorded too. The last test needs none of this
// and copies one rectangle onto another.
class LayoutTest : public ToolkitTest {
protected:
    AvatarOverallInput* avatar = nullptr;
    PlayerCameraController* rig = nullptr;
    GameObject* layout = nullptr;
    LayoutSwitchUI* switcher = nullptr;
    std::vector<std::string> shown;
    void SetUp() override {
        ToolkitTest::SetUp();
        avatar = Avatar("Drone", {{"Move", InputType::Direction},
                                  {"Look", InputType::Direction},
                                  {"Rise", InputType::Button}});
        rig = Rig(avatar->transform());
        layout = Make("Layout", rig->transform());
        switcher = layout->AddComponent<LayoutSwitchUI>();
        switcher->OnKeyboardMouseInput.AddListener([this] { shown.push_back("keys"); });
        switcher->OnGamepadInput.AddListener([this] { shown.push_back("pad"); });
        switcher->OnTouchscreenInput.AddListener([this] { shown.push_back("touch"); });
    }
    // The name serves both as the object's name and as the avatar input it feeds. The hub sits on
    // the same object, and callers read the post-processor's hub reference straight away, before
    // any frame.
    InputPostprocessController* PostUnder(const std::string& name) {
        GameObject* go = Make(name, layout->transform());
        go->AddComponent<InputHubController>();
        auto* p = go->AddComponent<InputPostprocessController>();
        p->AvatarInputName = name;
        return p;
    }
};

TEST_F(LayoutTest, TheLayoutStartsOnTouchAndFollowsEveryModeChange) {
    InputHubController* hub = PostUnder("Move")->hub.Get();
    Frames(1);
    EXPECT_EQ(shown, (std::vector<std::string>{"touch"}));
    // None and Mouse both lead to the keyboard layout. The two "keys" in a row below show that the
    // event fires for each mode change, even when the layout stays the same.
    for (Mode m : {Mode::Gamepad, Mode::None, Mode::Mouse, Mode::Touchscreen, Mode::Keyboard}) {
        hub->InputMode = m;
        hub->OnInputModeChanged.Invoke();
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"touch", "pad", "keys", "keys", "touch", "keys"}));
}

TEST_F(LayoutTest, ListenersGoWithTheComponentThatAddedThem) {
    GameObject* outer = Make("Outer");
    auto* hub = outer->AddComponent<InputHubController>();
    GameObject* inner = Make("Inner", outer->transform());
    auto* ui = inner->AddComponent<LayoutSwitchUI>();
    // One hub is above the switch and one below it, so the counts show which way it searches.
    Make("Hub", inner->transform())->AddComponent<InputHubController>();
    GameObject* own = inner->transform()->Find("Hub")->gameObject();
    Frames(1);
    auto* innerHub = own->GetComponent<InputHubController>();
    EXPECT_EQ(innerHub->OnInputModeChanged.ListenerCount(), 1u);
    EXPECT_EQ(hub->OnInputModeChanged.ListenerCount(), 0u) << "only hubs at or below it";
    // Only the component is destroyed and both hubs live on. A listener left behind would be
    // called on a switch that no longer exists.
    Object::Destroy(ui);
    Frames(1);
    EXPECT_EQ(innerHub->OnInputModeChanged.ListenerCount(), 0u);
}

TEST_F(LayoutTest, PromptsNameTheBindingsOfTheDeviceInUse) {
    auto* look = Device<MechanicalDirection2DController>(PostUnder("Look"), "Mouse");
    // The negative and positive names are equal, as for any axis read from one source, and the
    // prompt must print such a name once.
    look->HorizontalNegativeName = look->HorizontalPositiveName = "Mouse X";
    look->VerticalNegativeName = look->VerticalPositiveName = "Mouse Y";
    InputPostprocessController* move = PostUnder("Move");
    auto* keys = Device<MechanicalDirection2DController>(move, "Keyboard");
    keys->HorizontalNegativeName = "A";
    keys->HorizontalPositiveName = "D";
    keys->VerticalNegativeName = "S";
    keys->VerticalPositiveName = "W";
    auto* pad = Device<MechanicalAxisController>(move, "Gamepad");
    pad->NegativeName = pad->PositiveName = "Gamepad LeftX";
    Device<TouchscreenJoystickController>(move, "Touchscreen");
    InputPostprocessController* rise = PostUnder("Rise");
    Device<MechanicalButtonController>(rise, "Keyboard")->Name = "Space";
    Device<MechanicalButtonController>(rise, "Mouse");  // no name: says nothing
    auto* padRise = Device<MechanicalAxisController>(rise, "Gamepad");
    // Here the two names differ, so both are printed, the negative one first.
    padRise->NegativeName = "Gamepad LeftTrigger";
    padRise->PositiveName = "Gamepad RightTrigger";

    GameObject* label = Make("Prompts", layout->transform());
    auto* text = label->AddComponent<Text>();
    text->text = "before";
    auto* prompts = label->AddComponent<MechanicalPromptsUI>();
    Frames(1);
    EXPECT_EQ(text->text, "before") << "the touch layout shows no prompts";

    InputHubController* hub = move->hub.Get();
    hub->InputMode = Mode::Keyboard;
    hub->OnInputModeChanged.Invoke();
    // Keyboard mode also lists the mouse's bindings, so Look has a prompt. Names run horizontal
    // before vertical and negative before positive, and the lines keep the order in which the
    // inputs stand in the tree.
    EXPECT_EQ(text->text, "Look = Mouse X/Mouse Y\nMove = A/D/S/W\nRise = Space\n");
    hub->InputMode = Mode::Gamepad;
    hub->OnInputModeChanged.Invoke();
    // Look has no gamepad device, yet its line stays, with nothing after the equals sign.
    EXPECT_EQ(text->text,
              "Look =\nMove = Gamepad LeftX\nRise = Gamepad LeftTrigger/Gamepad RightTrigger\n")
        << "each update replaces the label";
    EXPECT_EQ(prompts->postprocessors.size(), 3u);
}

TEST_F(ToolkitTest, ARectangleFollowsAnother) {
    auto* source = Make("Source")->AddComponent<RectTransform>();
    // Each number is different, so a value copied into the wrong field or component would show.
    source->anchorMin = {0.1f, 0.2f};
    source->anchorMax = {0.3f, 0.4f};
    source->sizeDelta = {5, 6};
    source->anchoredPosition = {7, 8};
    source->transform()->SetLocalRotation(math::Euler({0, 0, 30}));
    GameObject* t = Make("Target");
    auto* target = t->AddComponent<RectTransform>();
    t->AddComponent<ConstraintRectUI>()->Source = Ref<RectTransform>(source);
    Frames(1);
    EXPECT_EQ(target->anchorMin, source->anchorMin);
    EXPECT_EQ(target->anchorMax, source->anchorMax);
    EXPECT_EQ(target->sizeDelta, source->sizeDelta);
    EXPECT_EQ(target->anchoredPosition, source->anchoredPosition);
    EXPECT_NEAR(math::Angle(target->transform()->localRotation(), math::Euler({0, 0, 30})), 0,
                1e-3f);
}

}  // namespace
}  // namespace sd::test
