// Input through the injection queue: touch phases and movements, the mouse as touch 0,
// keys by name, axes.

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/input/Input.h"

namespace sd {
namespace {

class InputTest : public ::testing::Test {
protected:
    // Input keeps its state in static members, so it is reset before and after each test;
    // otherwise a finger or key left down would leak into the next one.
    void SetUp() override {
        Input::Reset();
        Input::SetMouseAsTouch(true);
    }
    void TearDown() override { Input::Reset(); }
    // Injected events take effect at BeginFrame, so a test injects first and then calls this. When
    // no touch is left the returned value is ignored and touchCount is checked instead.
    static Touch Frame() {
        Input::BeginFrame();
        return Input::GetTouch(0);
    }
};

TEST_F(InputTest, ATouchBeginsMovesStaysAndEnds) {
    Input::Inject(TouchEvent{.id = 3, .position = {100, 200}, .kind = TouchEvent::Down});
    Touch t = Frame();
    EXPECT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(t.fingerId, 3);
    EXPECT_EQ(t.phase, TouchPhase::Began);
    EXPECT_EQ(t.deltaPosition, Vec2(0, 0));

    Input::Inject(TouchEvent{.id = 3, .position = {104, 210}, .kind = TouchEvent::Move});
    // The two moves fold into one: the last position (110, 230) less the previous frame's (100,
    // 200) gives (10, 30).
    Input::Inject(TouchEvent{.id = 3, .position = {110, 230}, .kind = TouchEvent::Move});
    t = Frame();
    EXPECT_EQ(t.phase, TouchPhase::Moved);
    EXPECT_EQ(t.position, Vec2(110, 230));
    EXPECT_EQ(t.deltaPosition, Vec2(10, 30)) << "movement since the last frame, all moves together";

    t = Frame();
    EXPECT_EQ(t.phase, TouchPhase::Stationary);
    EXPECT_EQ(t.deltaPosition, Vec2(0, 0));

    // The lift carries a position of its own, so an ending touch can still report movement: 120 -
    // 110 = 10 across.
    Input::Inject(TouchEvent{.id = 3, .position = {120, 230}, .kind = TouchEvent::Up});
    t = Frame();
    EXPECT_EQ(t.phase, TouchPhase::Ended);
    EXPECT_EQ(t.deltaPosition, Vec2(10, 0));
    // A touch stays listed during the frame in which it ends and is gone one frame later.
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
}

// A touch has one phase per frame. If the down and the up were merged, code that waits for Began
// would miss the tap, so the events after the down are held for the next frame.
TEST_F(InputTest, ATapInsideOneFrameStillBeginsThenEnds) {
    Input::Inject(TouchEvent{.id = 0, .position = {5, 5}, .kind = TouchEvent::Down});
    Input::Inject(TouchEvent{.id = 0, .position = {9, 5}, .kind = TouchEvent::Move});
    Input::Inject(TouchEvent{.id = 0, .position = {9, 5}, .kind = TouchEvent::Up});
    EXPECT_EQ(Frame().phase, TouchPhase::Began);
    // What was put off arrives together: the lift, with the movement since the last frame.
    Touch t = Frame();
    EXPECT_EQ(t.phase, TouchPhase::Ended);
    // The held move and lift are measured from the landing point: 9 - 5 = 4.
    EXPECT_EQ(t.deltaPosition, Vec2(4, 0));
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, TheLeftMouseButtonIsTouchZeroUnlessSwitchedOff) {
    Input::Inject(MouseButtonEvent{.button = 0, .down = true, .position = {50, 60}});
    Touch t = Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(t.fingerId, 0);
    EXPECT_EQ(t.phase, TouchPhase::Began);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    Input::Inject(MouseMoveEvent{.position = {70, 65}});
    t = Frame();
    EXPECT_EQ(t.phase, TouchPhase::Moved);
    EXPECT_EQ(t.deltaPosition, Vec2(20, 5));
    // Mouse axes are a tenth of the movement in the frame: 20 gives 2.0 and 5 gives 0.5.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 2.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), 0.5f);
    Input::Inject(MouseButtonEvent{.button = 0, .down = false, .position = {70, 65}});
    t = Frame();
    EXPECT_EQ(t.phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));

    Input::SetMouseAsTouch(false);
    // This frame lets the touch that ended above drop out, so the count of zero below speaks for
    // the new press alone.
    Frame();
    Input::Inject(MouseButtonEvent{.button = 0, .down = true, .position = {1, 1}});
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
    // Switching the touch off leaves the button itself working.
    EXPECT_TRUE(Input::GetMouseButton(0));
}

TEST_F(InputTest, KeyNamesParseAndKeysHaveEdges) {
    struct Case {
        const char* name;
        std::optional<KeyCode> key;
    };
    // A single letter is accepted in lower case too. A digit past 9, an empty name and "Shift"
    // without a side give no key.
    const Case cases[] = {{"A", KeyCode::A},           {"z", KeyCode::Z},
                          {"Alpha0", KeyCode::Alpha0}, {"Alpha9", KeyCode::Alpha9},
                          {"Space", KeyCode::Space},   {"LeftShift", KeyCode::LeftShift},
                          {"Escape", KeyCode::Escape}, {"UpArrow", KeyCode::UpArrow},
                          {"Return", KeyCode::Return}, {"Alpha10", std::nullopt},
                          {"", std::nullopt},          {"Shift", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseKeyCode(c.name), c.key);
        if (c.key) {
            // Keys are compared rather than names, since a key may be written in more than one
            // way, as "z" shows.
            EXPECT_EQ(ParseKeyCode(KeyName(*c.key)), c.key) << "names round-trip";
        }
    }

    Input::Inject(KeyEvent{.key = KeyCode::Space, .down = true});
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKeyDown("Space"));
    EXPECT_TRUE(Input::GetKey(KeyCode::Space));
    // A second frame with no event separates the edge from the hold: GetKeyDown is true for one
    // frame, GetKey until the release.
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetKeyDown("Space"));
    EXPECT_TRUE(Input::GetKey("Space"));
    Input::Inject(KeyEvent{.key = KeyCode::Space, .down = false});
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));

    log::Capture cap;
    EXPECT_FALSE(Input::GetKey("Jump"));
    // Asking twice for an unknown name logs one error, so code that polls a misspelt key does not
    // fill the log.
    EXPECT_FALSE(Input::GetKey("Jump"));
    EXPECT_EQ(cap.Count(log::Level::Error, "Jump"), 1);
}

TEST_F(InputTest, WheelStickAndQuit) {
    Input::Inject(MouseWheelEvent{.notches = 2});
    Input::Inject(GamepadAxisEvent{.axis = 0, .value = -0.5f});
    Input::Inject(GamepadButtonEvent{.button = 0, .down = true});
    Input::BeginFrame();
    // A wheel notch counts as 0.1 on the axis, so two give 0.2.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.2f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), -0.5f);
    EXPECT_TRUE(Input::GetGamepadButtonDown(0));
    Input::BeginFrame();
    // The wheel axis holds the notches of one frame and falls back to zero when none arrive.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.0f);
    EXPECT_FALSE(Input::quitRequested());
    Input::Inject(QuitEvent{});
    Input::BeginFrame();
    EXPECT_TRUE(Input::quitRequested());
}

}  // namespace
}  // namespace sd

namespace sd {
namespace {

// Touches and the mouse can each stand in for the other. Both directions are switched on before
// each test, and simulation is switched on again afterwards because one test turns it off.
class FingerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Input::Reset();
        Input::SetMouseAsTouch(true);
        Input::SetSimulateMouseWithTouches(true);
    }
    void TearDown() override {
        Input::SetSimulateMouseWithTouches(true);
        Input::Reset();
    }
};

TEST_F(FingerTest, ATouchRemembersWhereItLanded) {
    Input::Inject(TouchEvent{.id = 1, .position = {40, 50}, .kind = TouchEvent::Down});
    Input::BeginFrame();
    Input::Inject(TouchEvent{.id = 1, .position = {90, 50}, .kind = TouchEvent::Move});
    Input::BeginFrame();
    // A frame with no event makes the touch Stationary, which shows that startPosition lasts
    // beyond the frame of the move.
    Input::BeginFrame();
    Touch t = Input::GetTouch(0);
    EXPECT_EQ(t.phase, TouchPhase::Stationary);
    EXPECT_EQ(t.position, Vec2(90, 50));
    EXPECT_EQ(t.startPosition, Vec2(40, 50));
}

TEST_F(FingerTest, FingersPlayTheMouseUntilTurnedOff) {
    Input::Inject(TouchEvent{.id = 4, .position = {40, 50}, .kind = TouchEvent::Down});
    Input::Inject(TouchEvent{.id = 5, .position = {60, 50}, .kind = TouchEvent::Down});
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    // With two fingers down the mouse sits at the one that landed last, (60, 50), not halfway
    // between them at (50, 50).
    EXPECT_EQ(Input::mousePosition(), Vec2(60, 50));
    Input::Inject(TouchEvent{.id = 4, .position = {40, 50}, .kind = TouchEvent::Up});
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetMouseButton(0)) << "one finger is still down";
    // The button is held while at least one finger is down, so its release edge comes with the
    // last lift.
    Input::Inject(TouchEvent{.id = 5, .position = {60, 50}, .kind = TouchEvent::Up});
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));

    Input::SetSimulateMouseWithTouches(false);
    Input::Inject(TouchEvent{.id = 6, .position = {10, 10}, .kind = TouchEvent::Down});
    Input::BeginFrame();
    EXPECT_EQ(Input::touchCount(), 1);
    EXPECT_FALSE(Input::GetMouseButton(0));
    // With simulation off the new finger moves nothing: the mouse stays where finger 5 left it.
    EXPECT_EQ(Input::mousePosition(), Vec2(60, 50));
}

// Both directions are on here, so a click becomes a touch that could in turn press the mouse
// button. If it did, the button could stay down after the real release.
TEST_F(FingerTest, TheMousePlayingATouchIsNotPlayedBack) {
    Input::Inject(MouseButtonEvent{.button = 0, .down = true, .position = {5, 5}});
    Input::BeginFrame();
    Input::Inject(MouseButtonEvent{.button = 0, .down = false, .position = {5, 5}});
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetMouseButton(0));
    // One more frame clears the ended touch and would show one that had been fed back.
    Input::BeginFrame();
    EXPECT_EQ(Input::touchCount(), 0);
}

}  // namespace
}  // namespace sd
