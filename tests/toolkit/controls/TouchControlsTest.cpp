// The touchscreen controllers on a real world: the area rule, sticks measured from the
// landing point (also for a finger that lands between two physics steps), steering, the
// trackpad, and buttons whose short taps the hub still sees.

#include <gtest/gtest.h>

#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "toolkit/ToolkitFixture.h"
#include "toolkit/controls/ControlAnimators.h"
#include "toolkit/controls/TouchscreenControllers.h"

namespace sd::test {
namespace {

using namespace toolkit;

// Feeds fingers and pointer events to the touch controllers and reads the virtual input they fill.
// Most stick and pad tests have no hub, so they call Process by hand after a frame has delivered
// the touches. The others put the controller under a hub and let the physics steps carry its value
// to the avatar. There the frame length and the step length matter, because a finger or a tap can
// come and go between two steps. Positions are pixels on a screen 1000 wide.
class TouchTest : public ToolkitTest {
protected:
    /// A controller of type C whose area is the screen's left half.
    template <typename C>
    C* LeftHalf(Transform* parent = nullptr) {
        GameObject* go = Make("Touchscreen", parent);
        auto* rt = go->AddComponent<RectTransform>();
        rt->anchorMin = {0, 0};
        rt->anchorMax = {0.5f, 1};
        return go->AddComponent<C>();
    }
    static bool Near(Vec2 a, Vec2 b) { return math::Equal(a, b); }
};

TEST_F(TouchTest, AJoystickMeasuresFromTheLandingPointAndFullDeflectionIsOne) {
    auto* stick = LeftHalf<TouchscreenJoystickController>();
    Frames(1);
    struct Case {
        Vec2 to;
        Vec2 expected;
    };
    // Full deflection is 100 pixels from the landing point. In the last case the finger moves by
    // (240, 320), a length of 400, which is cut to length 1 and keeps its direction: (0.6, 0.8).
    const Case cases[] = {{{400, 100}, {1, 0}},
                          {{150, 100}, {0.5f, 0}},
                          {{100, 40}, {0, -0.6f}},
                          {{340, 420}, {0.6f, 0.8f}}};
    for (const Case& c : cases) {
        Touch(1, {100, 100}, TouchEvent::Down);
        Frames(1);
        stick->Process();
        Touch(1, c.to, TouchEvent::Move);
        Frames(1);
        stick->Process();
        EXPECT_TRUE(Near(stick->VirtualInput->Direction, c.expected))
            << c.to.x << "," << c.to.y << " gave " << stick->VirtualInput->Direction.x << ","
            << stick->VirtualInput->Direction.y;
        Touch(1, c.to, TouchEvent::Up);
        Frames(2);  // the lifted finger is still listed in the frame it lifts
        stick->Process();
        EXPECT_TRUE(Near(stick->VirtualInput->Direction, {0, 0}));
    }
}

TEST_F(TouchTest, OnlyTheFirstFingerInTheAreaSteersAndItsRightEdgeIsOutside) {
    auto* stick = LeftHalf<TouchscreenJoystickController>();
    Touch(1, {700, 100}, TouchEvent::Down);  // the other half of the screen
    // Finger 2 gives 30 / 100 = 0.3. Finger 3 also moves by 100 pixels and would give 1, so the
    // result tells which finger was followed. Process first runs after the move, and the stick
    // must still measure from where the finger landed.
    Touch(2, {100, 100}, TouchEvent::Down);
    Touch(3, {200, 300}, TouchEvent::Down);
    Frames(1);
    Touch(2, {130, 100}, TouchEvent::Move);
    Touch(3, {300, 300}, TouchEvent::Move);
    Frames(1);
    stick->Process();
    EXPECT_TRUE(Near(stick->VirtualInput->Direction, {0.3f, 0}));

    // Clears the three fingers, so that finger 2 does not remain the first one in the area.
    Input::Reset();
    Touch(4, {500, 100}, TouchEvent::Down);  // x / width = 0.5: the maximum edge is outside
    Touch(5, {0, 0}, TouchEvent::Down);      // the minimum edge is inside
    Frames(1);
    // Stops the test on a null result, as the next line reads through the pointer.
    ASSERT_NE(FirstTouchIn(*stick->rectTransform), nullptr);
    EXPECT_EQ(FirstTouchIn(*stick->rectTransform)->fingerId, 5);
}

TEST_F(TouchTest, AFingerLandingBetweenTwoStepsStillStartsWhereItLanded) {
    // Frames of 10 ms against steps of 20 ms: a finger can land in one frame and have moved by the
    // time a step looks at it.
    Start(0.01f, 0.02f);
    AvatarOverallInput* avatar = Avatar("Drone", {{"Move", InputType::Direction}});
    InputPostprocessController* post = Post(Rig(avatar->transform()), "Move");
    auto* stick = LeftHalf<TouchscreenJoystickController>(post->transform());
    post->hub->Touchscreen = Ref<InputComponentController>(stick);
    Frames(3);
    for (int attempt = 0; attempt < 2; ++attempt) {  // land in either frame of a step's pair
        Touch(1, {100, 100}, TouchEvent::Down);
        Frames(1);
        Touch(1, {150, 100}, TouchEvent::Move);
        Frames(3);
        // 50 pixels from the landing point make 0.5. Measured from where a late step first found
        // the finger, at 150, the result would be 0.
        EXPECT_TRUE(Near(avatar->FindInput("Move")->Direction, {0.5f, 0})) << attempt;
        Touch(1, {150, 100}, TouchEvent::Up);
        Frames(2 + attempt);
    }
}

TEST_F(TouchTest, SteeringIsHorizontalAndItsStartResetsWhenIdle) {
    auto* wheel = LeftHalf<TouchscreenSteerController>();
    wheel->Invert = true;
    Touch(1, {100, 100}, TouchEvent::Down);
    Frames(1);
    wheel->Process();
    // The finger also climbs 300 pixels, which must not count: the 50 to the right give 0.5, and
    // Invert makes it -0.5.
    Touch(1, {150, 400}, TouchEvent::Move);
    Frames(1);
    wheel->Process();
    EXPECT_FLOAT_EQ(wheel->VirtualInput->Axis, -0.5f);
    EXPECT_EQ(wheel->StartPosition, Vec2(100, 100));
    Touch(1, {150, 400}, TouchEvent::Up);
    Frames(2);
    wheel->Process();
    EXPECT_EQ(wheel->VirtualInput->Axis, 0.0f);
    EXPECT_EQ(wheel->StartPosition, Vec2(0, 0));
}

TEST_F(TouchTest, ATrackpadReadsOnlyThisFramesMotion) {
    auto* pad = LeftHalf<TouchscreenTrackpadController>();
    pad->VerticalInvert = true;
    Touch(1, {100, 100}, TouchEvent::Down);
    Frames(1);
    Touch(1, {110, 104}, TouchEvent::Move);
    Frames(1);
    pad->Process();
    EXPECT_TRUE(Near(pad->VirtualInput->Direction, {10, -4})) << "pixels, not limited";
    // The finger stays down but does not move. A pad that kept its last motion would go on turning
    // the view.
    Frames(1);
    pad->Process();
    EXPECT_TRUE(Near(pad->VirtualInput->Direction, {0, 0}));
}

class ButtonTest : public TouchTest {
protected:
    AvatarOverallInput* avatar = nullptr;
    TouchscreenButtonController* button = nullptr;
    int presses = 0, releases = 0;
    // Called by each test and not from SetUp, so that a test can first choose its frame and step
    // lengths with Start.
    void Build() {
        avatar = Avatar("Drone", {{"Kick", InputType::Button}});
        InputPostprocessController* post = Post(Rig(avatar->transform()), "Kick");
        GameObject* go = Make("Touchscreen", post->transform());
        go->AddComponent<RectTransform>();
        go->AddComponent<Image>();
        button = go->AddComponent<TouchscreenButtonController>();
        post->hub->Touchscreen = Ref<InputComponentController>(button);
        avatar->FindInput("Kick")->OnPress.AddListener([this] { ++presses; });
        avatar->FindInput("Kick")->OnRelease.AddListener([this] { ++releases; });
        Frames(1);
    }
    PointerEventData data;
};

TEST_F(ButtonTest, AOneFrameTapAt144FramesASecondPressesAndReleasesOnce) {
    // A step lasts nearly three frames here (20 ms against 6.9 ms), so a tap of one frame can
    // begin and end without a step in between.
    Start(1.0f / 144.0f, 0.02f);
    Build();
    for (int phase = 0; phase < 3; ++phase) {  // the tap falls at different points of a step
        Frames(phase);
        button->OnPointerDown(data);
        Frames(1);
        button->OnPointerUp(data);
        // Twelve frames are about 83 ms, or four steps, which leaves time for the press and then
        // the release to reach the avatar before the next tap.
        Frames(12);
    }
    EXPECT_EQ(presses, 3);
    EXPECT_EQ(releases, 3);
    EXPECT_FALSE(avatar->FindInput("Kick")->isPressed());
}

TEST_F(ButtonTest, ASecondTapBeforeTheReleaseKeepsTheButtonDown) {
    Build();
    button->OnPointerDown(data);
    Frames(1);
    button->OnPointerUp(data);
    // No frame runs between the lift and this second press, so the release is still pending and
    // has to be dropped. The avatar sees one long press.
    button->OnPointerDown(data);
    Frames(5);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(releases, 0);
    EXPECT_TRUE(avatar->FindInput("Kick")->isPressed());
    EXPECT_EQ(button->button.Get(), button->gameObject()->GetComponent<Image>());
}

TEST_F(TouchTest, TheJoystickShowsItsRingAtTheLandingPointAndHidesWhenIdle) {
    GameObject* canvas = Make("Canvas");
    auto* area = canvas->AddComponent<RectTransform>();
    // With anchors and pivot at the lower left corner and a width of 1000, positions in the canvas
    // equal touch positions, so the landing point can be compared directly.
    area->anchorMin = {0, 0};
    area->anchorMax = {0, 0};
    area->pivot = {0, 0};
    area->sizeDelta = {1000, 500};
    auto* stick = LeftHalf<TouchscreenJoystickController>(canvas->transform());
    GameObject* ring = Make("Ring", canvas->transform());
    auto* ringRect = ring->AddComponent<RectTransform>();
    ringRect->anchorMin = ringRect->anchorMax = {0, 0};
    ringRect->sizeDelta = {200, 200};
    auto* ringImage = ring->AddComponent<Image>();
    // The alpha is not 1 on purpose: hiding sets it to 0, and showing must bring back this value
    // and not full opacity.
    ringImage->color = {1, 1, 1, 0.5f};
    GameObject* knob = Make("Knob", ring->transform());
    knob->AddComponent<RectTransform>();
    auto* knobImage = knob->AddComponent<Image>();
    auto* anim = canvas->AddComponent<TouchscreenJoystickAnimator>();
    anim->Base = Ref<Graphic>(ringImage);
    anim->Button = Ref<Graphic>(knobImage);
    anim->Controller = Ref<TouchscreenJoystickController>(stick);
    Frames(1);
    EXPECT_EQ(ringImage->color.w, 0.0f) << "an idle stick is invisible";

    Touch(1, {300, 200}, TouchEvent::Down);
    Frames(1);
    stick->Process();
    Touch(1, {350, 200}, TouchEvent::Move);
    Frames(1);
    stick->Process();
    // One more frame lets the animator draw the direction that Process has just computed.
    Frames(1);
    EXPECT_EQ(ringImage->color, Vec4(1, 1, 1, 0.5f));
    EXPECT_TRUE(Near(ringRect->anchoredPosition, {300, 200}));
    EXPECT_TRUE(Near(knob->GetComponent<RectTransform>()->anchoredPosition, {100, 0}))
        << "half deflection times the ring's width";
}

}  // namespace
}  // namespace sd::test
