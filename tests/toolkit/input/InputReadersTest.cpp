// The name-based readers: key, mouse and pad bindings, mouse axes silenced by a finger, pad
// dead zones.

#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "toolkit/input/InputComponentController.h"

namespace sd::toolkit {
namespace {

using C = InputComponentController;

// Feeds made-up key, mouse, pad and touch events into the shared Input state and checks what the
// readers return for binding names. Injected events are read after Input::BeginFrame, so each test
// injects first, begins a frame and then reads. Input is global, so the fixture resets it on both
// sides of a test and turns off the two mouse and touch conversions while the test runs.
class ReadersTest : public ::testing::Test {
protected:
    void SetUp() override {
        Input::Reset();
        Input::SetMouseAsTouch(false);
        Input::SetSimulateMouseWithTouches(false);  // as the post-processors leave it
    }
    void TearDown() override {
        Input::SetMouseAsTouch(true);
        Input::SetSimulateMouseWithTouches(true);
        Input::Reset();
    }
};

TEST_F(ReadersTest, ButtonsReadHeldBindingsAndInvertNeverPressesAKey) {
    Input::Inject(KeyEvent{.key = KeyCode::W, .down = true});
    Input::Inject(MouseButtonEvent{.button = 1, .down = true});
    Input::Inject(GamepadButtonEvent{.button = 9, .down = true});
    Input::BeginFrame();
    // Each row gives a name, the invert flag and both expected results. Inverting a held key
    // leaves its analog value at 1 but makes GetButton false. An unknown or empty name reads as
    // released.
    struct Case {
        const char* name;
        bool invert;
        float analog;
        bool button;
    };
    const Case cases[] = {
        {"W", false, 1, true},
        {"W", true, 1, false},
        {"S", false, 0, false},
        {"MouseRight", false, 1, true},
        {"MouseRight", true, 1, false},
        {"MouseLeft", false, 0, false},
        {"Gamepad LeftShoulder", false, 1, true},
        {"Gamepad RightShoulder", false, 0, false},
        {"", false, 0, false},
        {"None", false, 0, false},
        {"NoSuchKey", false, 0, false},
        {"w", false, 0, false},  // names are case-sensitive
    };
    for (const Case& c : cases) {
        EXPECT_EQ(C::GetAnalogButton(c.name, c.invert), c.analog) << c.name;
        EXPECT_EQ(C::GetButton(c.name, c.invert, 0.5f), c.button) << c.name << " " << c.invert;
    }
}

TEST_F(ReadersTest, AxesPairTwoBindingsAndMouseMotionStopsWhileAFingerIsDown) {
    Input::Inject(KeyEvent{.key = KeyCode::D, .down = true});
    Input::Inject(MouseMoveEvent{.position = {30, 0}});
    Input::BeginFrame();
    // Taken from Input rather than written as a number, so the checks below hold at whatever scale
    // the mouse axis has.
    const float mouseX = Input::GetAxis("Mouse X");
    ASSERT_GT(mouseX, 0.0f);
    EXPECT_FLOAT_EQ(C::GetAxis("Mouse X", "Mouse X", false, 2), 2 * mouseX);
    EXPECT_FLOAT_EQ(C::GetAxis("Mouse X", "Mouse X", true, 2), -2 * mouseX);
    EXPECT_EQ(C::GetAxis("A", "D", false, 3), 3);
    EXPECT_EQ(C::GetAxis("A", "D", true, 3), -3);
    // D is held, yet an empty partner name makes the whole axis 0.
    EXPECT_EQ(C::GetAxis("", "D", false, 1), 0);
    // Inverting a mouse axis: a rightward move counts when the raw value passes the threshold.
    EXPECT_EQ(C::GetButton("Mouse X", true, 0.5f), -mouseX < -0.5f);

    Input::Inject(MouseMoveEvent{.position = {60, 0}});
    Input::Inject(TouchEvent{.id = 2, .position = {5, 5}, .kind = TouchEvent::Down});
    Input::BeginFrame();
    // The raw axis still moves, so the 0 on the next line comes from the finger and not from a
    // still mouse.
    EXPECT_GT(Input::GetAxis("Mouse X"), 0.0f);
    EXPECT_EQ(C::GetAxis("Mouse X", "Mouse X", false, 2), 0);
    EXPECT_EQ(C::GetAxis("A", "D", false, 1), 1) << "keys still count under a finger";
}

TEST_F(ReadersTest, PadSticksHaveARadialDeadZoneAndAreNotSilencedByTouches) {
    auto pad = [](float lx, float ly, float trigger) {
        Input::Inject(GamepadAxisEvent{.axis = 0, .value = lx});
        Input::Inject(GamepadAxisEvent{.axis = 1, .value = ly});
        Input::Inject(GamepadAxisEvent{.axis = 5, .value = trigger});
        Input::BeginFrame();
    };
    // The stick's length is sqrt(0.04 + 0.01), about 0.22.
    pad(0.2f, 0.1f, 0.1f);  // a resting thumb: inside both zones
    EXPECT_EQ(C::GetAnalogButton("Gamepad LeftX", false), 0);
    EXPECT_EQ(C::GetAnalogButton("Gamepad LeftY", false), 0);
    EXPECT_EQ(C::GetAnalogButton("Gamepad RightTrigger", false), 0);

    // The expected halves fit a dead zone cut off and the rest stretched to 1: (0.62 - 0.24) /
    // 0.76 = 0.5 for the stick and (0.56 - 0.12) / 0.88 = 0.5 for the trigger.
    pad(0.62f, 0.0f, 0.56f);
    EXPECT_NEAR(C::GetAnalogButton("Gamepad LeftX", false), 0.5f, 1e-5f);
    EXPECT_NEAR(C::GetAnalogButton("Gamepad LeftX", true), -0.5f, 1e-5f);
    EXPECT_NEAR(C::GetAnalogButton("Gamepad RightTrigger", false), 0.5f, 1e-5f);

    // Injected before pad() so that its BeginFrame takes in the finger and the stick together.
    Input::Inject(TouchEvent{.id = 1, .position = {5, 5}, .kind = TouchEvent::Down});
    pad(0.0f, 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(C::GetAxis("Gamepad LeftY", "Gamepad LeftY", false, 1), 1.0f);
}

}  // namespace
}  // namespace sd::toolkit
