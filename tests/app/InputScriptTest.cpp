// The input script: which lines are refused before the first frame (and with what line), and
// what the player injects frame by frame.

#include "app/InputScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "ui/UiFixture.h"

namespace sd::app {
namespace {

using Kind = ScriptStep::Kind;

// Covers the accepted forms in one script: a blank line, leading spaces, a lower-case key name, an
// upper-case file ending and a wait of zero frames, the lowest allowed. The press_at, move_to and
// release lines must stay in that order, because the reader refuses a move or release with no
// touch down.
TEST(InputScriptReadTest, GoodLinesBecomeSteps) {
    const std::string text = R"({"wait": 0}
{"wait_for": "HUB/SettingsButton", "frames": 30}

{"tap": "SettingsButton"}
  {"tap_at": [10.5, 20]}
{"press_at": [1, 2]}
{"move_to": [300, 400], "frames": 10}
{"release": true}
{"drag": ["WeaponTile1", "Slot"]}
{"key": "escape"}
{"screenshot": "shots/a.PNG"}
{"wait_for": "MusicOn"}
{"quit": true})";
    InputScriptRead read = ReadInputScript(text, "t.jsonl");
    ASSERT_TRUE(read) << read.error;
    const std::vector<Kind> kinds = {Kind::Wait,    Kind::WaitFor,    Kind::Tap,     Kind::TapAt,
                                     Kind::PressAt, Kind::MoveTo,     Kind::Release, Kind::Drag,
                                     Kind::Key,     Kind::Screenshot, Kind::WaitFor, Kind::Quit};
    // Thirteen lines give twelve steps, as the blank one yields none. This has to stop the test on
    // a mismatch, since the checks below index into the steps.
    ASSERT_EQ(read.steps.size(), kinds.size());
    for (std::size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(read.steps[i].kind, kinds[i]) << i;
    EXPECT_EQ(read.steps[1].frames, 30);
    EXPECT_EQ(read.steps[2].line, 4);  // blank lines still count
    EXPECT_EQ(read.steps[3].point, Vec2(10.5f, 20.0f));
    EXPECT_EQ(read.steps[5].frames, 10);
    EXPECT_EQ(read.steps[7].to, "Slot");
    // The script says "escape", so key names are matched without regard to case.
    EXPECT_EQ(read.steps[8].key, KeyCode::Escape);
    // The second wait_for gives no frame limit and gets the default one.
    EXPECT_EQ(read.steps[10].frames, kWaitForFrames);
}

// The reader refuses a whole script at its first bad line, so a run never starts on half of one.
// Each case pairs a script with a part of the message it must cause.
TEST(InputScriptReadTest, ABadLineIsOneLineNamingFileLineAndField) {
    struct Case {
        std::string text;
        std::string says;
    };
    // The cases go from broken JSON through unknown, doubled or stray fields to values of the
    // wrong type or range. The last ones concern touch 0 across lines: the reader tracks whether
    // it is down, so a tap after an unreleased press_at is refused, and so is a second release.
    // The byte \xff is not valid UTF-8, hence not JSON.
    const std::vector<Case> cases = {
        {"{\"wait\": 3}\n{\"tap\": \"A\"", "t.jsonl line 2: not a JSON object"},
        {"[1, 2]", "line 1: not a JSON object"},
        {"{}", "line 1: no step"},
        {R"({"tap": "A", "wait": 2})", R"(line 1, "tap": a line takes one step; "wait")"},
        {R"({"jump": true})", "line 1: no step"},
        {R"({"tap": "A", "frames": 3})", R"(line 1, "frames": not a field of "tap")"},
        {R"({"wait": -1})", R"("wait": must be a whole number from 0 to 5184000, got -1)"},
        {R"({"wait": 2.5})", R"("wait": must be a whole number from 0 to 5184000, got 2.5)"},
        {R"({"wait": 1e30})", R"("wait": must be a whole number)"},
        {R"({"wait": 99999999999999999999})", R"("wait": must be a whole number)"},
        {R"({"wait": "10"})", R"("wait": must be a whole number)"},
        {R"({"wait_for": "A", "frames": 0})", R"("frames": must be a whole number from 1)"},
        {R"({"tap": ""})", R"("tap": must be an object's name or path)"},
        {R"({"tap": 7})", R"("tap": must be an object's name or path)"},
        {R"({"tap_at": [1]})", R"("tap_at": must be [x, y], window pixels)"},
        {R"({"tap_at": [-1, 5]})", R"("tap_at": must be [x, y])"},
        {R"({"tap_at": [1, 1e9]})", R"("tap_at": must be [x, y])"},
        {R"({"tap_at": ["1", 2]})", R"("tap_at": must be [x, y])"},
        {R"({"drag": ["A"]})", R"("drag": must be ["From", "To"])"},
        {R"({"drag": ["A", 3]})", R"("drag": must be an object's name)"},
        {R"({"key": "Hyper"})", R"("key": must be a key name, like "Escape")"},
        {R"({"key_down": "Hyper"})", R"("key_down": must be a key name)"},
        {R"({"mouse_button": 1})", R"(line 1, "down": "mouse_button" needs it)"},
        {R"({"mouse_button": 3, "down": true})",
         R"("mouse_button": must be a whole number from 0 to 2)"},
        {R"({"mouse_move": [1]})", R"("mouse_move": must be [dx, dy])"},
        {R"({"scroll": "up"})", R"("scroll": must be a number of wheel notches)"},
        {R"({"touch_down": 0, "at": [1, 1]})",
         R"("touch_down": must be a whole number from 1 to 10)"},
        {R"({"touch_move": 1, "at": [1, 1]})", R"("to": "touch_move" needs it)"},
        {R"({"touch_up": 1, "at": [1, 1]})", R"("at": not a field of "touch_up")"},
        {R"({"gamepad": 1})", R"("gamepad": must be true (plugged in) or false)"},
        {R"({"pad": "Gamepad Turbo", "value": 1})", R"("pad": must be a pad binding)"},
        {R"({"pad": "Gamepad LeftTrigger", "value": -0.5})",
         R"("value": must be a number from 0 to 1)"},
        {R"({"screenshot": "a.jpg"})", R"("screenshot": must name a file ending in .png)"},
        {R"({"quit": false})", R"("quit": must be true, got false)"},
        {R"({"release": true})", R"("release": no touch is down; press_at first)"},
        {R"({"move_to": [1, 1]})", R"("move_to": no touch is down)"},
        {"{\"press_at\": [1, 1]}\n{\"tap\": \"A\"}",
         R"(line 2, "tap": touch 0 is still down from line 1; release it first)"},
        {"{\"press_at\": [1, 1]}\n{\"release\": true}\n{\"release\": true}",
         R"(line 3, "release": no touch is down)"},
        {"{\"tap\": \"\xff\"}", "line 1: not a JSON object"},
    };
    for (const Case& c : cases) {
        InputScriptRead read = ReadInputScript(c.text, "t.jsonl");
        EXPECT_FALSE(read) << c.text;
        // Good lines before the bad one are dropped too: the first case starts with a valid wait,
        // yet no step may come back.
        EXPECT_TRUE(read.steps.empty()) << c.text;
        EXPECT_NE(read.error.find(c.says), std::string::npos) << c.text << "\n" << read.error;
        // A match at position 0 means that the message begins with this text, not merely that it
        // contains it.
        EXPECT_EQ(read.error.rfind("Input script t.jsonl line ", 0), 0u) << read.error;
        EXPECT_EQ(read.error.find('\n'), std::string::npos) << read.error;
    }
}

TEST(InputScriptReadTest, AFileThatCannotBeReadSaysSo) {
    InputScriptRead read = ReadInputScriptFile("/no/such/script.jsonl");
    EXPECT_FALSE(read);
    // No line number here, since no line was reached.
    EXPECT_EQ(read.error, "Input script /no/such/script.jsonl cannot be read");
}

// The player against a small canvas: what touch 0 does in each frame.
class InputScriptPlayTest : public test::UiTest {
protected:
    // Input is global state, so it is cleared on both sides of each test: here against what ran
    // before, in the destructor for what runs after. The button is a child of the row, which lets
    // scripts name it by path as well as by name.
    InputScriptPlayTest() {
        Input::Reset();
        row = Element("MusicRow", {0, 0}, {400, 200});
        button = Element("MusicOn", {100, 0}, {100, 100}, row);
    }
    ~InputScriptPlayTest() override { Input::Reset(); }

    // Plays until the script stops (at most `frames`), noting touch 0 in each frame.
    InputScriptPlayer::Status Play(const std::string& text, int frames = 100) {
        InputScriptRead read = ReadInputScript(text, "t.jsonl");
        // Does not stop on failure; the error text printed here explains the odd results that
        // follow.
        EXPECT_TRUE(read) << read.error;
        // Kept in a member so that a test can ask for the failure after Play returns. Each call
        // makes a new player.
        player = std::make_unique<InputScriptPlayer>(std::move(read.steps), nullptr);
        InputScriptPlayer::Status status = InputScriptPlayer::Status::Running;
        // Tick injects and BeginFrame then makes it visible, so the order matters: entry i of
        // touches is what game code would see in frame i. The tick that ends the script is
        // recorded as well, which is why the expected sizes include one more entry than the frames
        // spent on steps. A frame without a touch is noted as finger -1.
        for (int i = 0; i < frames && status == InputScriptPlayer::Status::Running; ++i) {
            status = player->Tick();
            Input::BeginFrame();
            if (Input::touchCount() > 0)
                touches.push_back(Input::GetTouch(0));
            else
                touches.push_back(sd::Touch{.fingerId = -1});
        }
        return status;
    }

    RectTransform* row = nullptr;
    RectTransform* button = nullptr;
    std::unique_ptr<InputScriptPlayer> player;
    // Grows across calls of Play; a test that plays twice and counts frames must clear it in
    // between.
    std::vector<sd::Touch> touches;
};

TEST_F(InputScriptPlayTest, DeviceLinesHoldWhatTheySetUntilAnotherLineChangesIt) {
    // With the two-way simulation on, the mouse button could show up as a touch and the touch as a
    // mouse button. Off, the single touch counted below can only be finger 2. Both settings are
    // put back to true at the end.
    Input::SetMouseAsTouch(false);
    Input::SetSimulateMouseWithTouches(false);
    const std::string script = R"({"key_down": "W"}
{"mouse_button": 1, "down": true}
{"mouse_move": [30, -10]}
{"scroll": 2}
{"touch_down": 2, "at": [100, 100]}
{"touch_move": 2, "to": [150, 100]}
{"pad": "Gamepad LeftX", "value": 0.8}
{"pad": "Gamepad A", "value": 1}
{"wait": 3}
{"gamepad": false}
{"touch_up": 2}
{"key_up": "W"}
{"touch_up": 2})";
    InputScriptRead read = ReadInputScript(script, "t.jsonl");
    ASSERT_TRUE(read) << read.error;
    InputScriptPlayer p(std::move(read.steps), nullptr);
    // One script step of a frame: inject, then publish, as in Play. Each device line takes one
    // frame, so the number of calls below has to follow the script line by line.
    auto frame = [&] {
        auto status = p.Tick();
        Input::BeginFrame();
        return status;
    };
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_TRUE(Input::GetKey(KeyCode::W));
    EXPECT_TRUE(Input::GetMouseButton(1));
    EXPECT_GT(Input::GetAxis("Mouse X"), 0.0f);
    // The script moves by -10, which is upwards in window pixels and so comes out positive on the
    // axis.
    EXPECT_GT(Input::GetAxis("Mouse Y"), 0.0f) << "window pixels run down, input pixels up";
    frame();
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.2f);
    frame();
    frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 2);
    EXPECT_EQ(Input::GetTouch(0).position.x, 150.0f);
    EXPECT_EQ(Input::GetTouch(0).startPosition.x, 100.0f);
    frame();
    frame();
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_FLOAT_EQ(Input::GetGamepadAxis(0), 0.8f) << "held through the wait";
    EXPECT_TRUE(Input::GetGamepadButton(0));
    EXPECT_TRUE(Input::GetMouseButton(1));
    frame();
    EXPECT_EQ(Input::GetGamepadAxis(0), 0.0f) << "an unplugged pad reads released";
    EXPECT_FALSE(Input::GetGamepadButton(0));
    frame();
    frame();
    EXPECT_FALSE(Input::GetKey(KeyCode::W));
    EXPECT_EQ(frame(), InputScriptPlayer::Status::Failed);
    EXPECT_EQ(p.failure(), "Input script line 13: finger 2 is not down");
    Input::SetMouseAsTouch(true);
    Input::SetSimulateMouseWithTouches(true);
}

TEST_F(InputScriptPlayTest, ATapHoldsTouchZeroAtTheCentreForThreeFramesThenLifts) {
    const Vec2 centre = ScreenOf(button);
    EXPECT_EQ(Play(R"({"tap": "MusicRow/MusicOn"})"), InputScriptPlayer::Status::Finished);
    // Three frames held, one lifting and one in which the player reports that it is finished.
    ASSERT_EQ(touches.size(), 5u);
    const std::vector<TouchPhase> phases = {TouchPhase::Began, TouchPhase::Stationary,
                                            TouchPhase::Stationary, TouchPhase::Ended};
    for (std::size_t i = 0; i < phases.size(); ++i) {
        EXPECT_EQ(touches[i].phase, phases[i]) << i;
        EXPECT_EQ(touches[i].position, centre) << i;
    }
    EXPECT_EQ(touches[4].fingerId, -1);  // the frame the script found itself done
}

TEST_F(InputScriptPlayTest, PointsAreWindowPixelsFromTheTopLeft) {
    EXPECT_EQ(Play("{\"press_at\": [100, 20]}\n{\"move_to\": [200, 120], \"frames\": 2}\n"
                   "{\"release\": true}\n{\"quit\": true}"),
              InputScriptPlayer::Status::Quit);
    ASSERT_GE(touches.size(), 4u);
    // Script points run down from the top, input points up from the bottom. The canvas is 1920
    // high, so y = 20 becomes 1920 - 20 = 1900.
    EXPECT_EQ(touches[0].position, Vec2(100, 1900));
    // Halfway through a move of two frames: x from 100 to 200 gives 150, y from 20 to 120 gives
    // 70, and 1920 - 70 = 1850.
    EXPECT_EQ(touches[1].position, Vec2(150, 1850));
    EXPECT_EQ(touches[2].position, Vec2(200, 1800));
    EXPECT_EQ(touches[3].phase, TouchPhase::Ended);
}

TEST_F(InputScriptPlayTest, ADragMovesInTwentyEvenStepsAndLiftsOnItsTarget) {
    const Vec2 from = ScreenOf(row), to = ScreenOf(button);
    EXPECT_EQ(Play(R"({"drag": ["MusicRow", "MusicOn"]})"), InputScriptPlayer::Status::Finished);
    // One frame for the press, kDragFrames for the moves, one for the lift and one for the
    // finished script.
    ASSERT_EQ(touches.size(), std::size_t(kDragFrames + 3));
    EXPECT_EQ(touches[0].phase, TouchPhase::Began);
    EXPECT_EQ(touches[0].position, from);
    // Frame 0 is the press at the start point, so frame 10 is the tenth of twenty moves and lies
    // exactly halfway.
    EXPECT_EQ(touches[10].position, glm::mix(from, to, 0.5f));
    EXPECT_EQ(touches[kDragFrames].position, to);
    EXPECT_EQ(touches[kDragFrames + 1].phase, TouchPhase::Ended);
}

TEST_F(InputScriptPlayTest, AKeyIsDownForOneFrame) {
    std::vector<std::pair<bool, bool>> frames;  // down this frame, up this frame
    InputScriptRead read = ReadInputScript(R"({"key": "Escape"})", "t.jsonl");
    InputScriptPlayer keys(std::move(read.steps), nullptr);
    // Here the tick that finishes the script ends the loop before anything is noted, so only the
    // two frames of the key remain: down in the first, up in the second.
    while (keys.Tick() == InputScriptPlayer::Status::Running) {
        Input::BeginFrame();
        frames.emplace_back(Input::GetKeyDown(KeyCode::Escape), Input::GetKeyUp(KeyCode::Escape));
    }
    const std::vector<std::pair<bool, bool>> expected = {{true, false}, {false, true}};
    EXPECT_EQ(frames, expected);
}

TEST_F(InputScriptPlayTest, ObjectsThatAreMissingOrInactiveFailTheRun) {
    button->gameObject()->SetActive(false);
    EXPECT_EQ(Play("{\"wait\": 2}\n{\"tap\": \"MusicOn\"}"), InputScriptPlayer::Status::Failed);
    EXPECT_EQ(player->failure(), "Input script line 2: no active object named MusicOn");
    // The row is found, so the message must name the second object, and with the whole path as
    // written. The new player counts lines from 1 again.
    EXPECT_EQ(Play(R"({"drag": ["MusicRow", "Nowhere/MusicOn"]})"),
              InputScriptPlayer::Status::Failed);
    EXPECT_EQ(player->failure(), "Input script line 1: no active object named Nowhere/MusicOn");
}

TEST_F(InputScriptPlayTest, AWaitForEndsWhenItsObjectAppearsOrFailsAtItsLimit) {
    button->gameObject()->SetActive(false);
    EXPECT_EQ(Play(R"({"wait_for": "MusicOn", "frames": 5})"), InputScriptPlayer::Status::Failed);
    // Five frames of waiting and a sixth in which the limit is found to be used up.
    EXPECT_EQ(touches.size(), 6u);
    EXPECT_EQ(player->failure(),
              "Input script line 1: no active object named MusicOn after 5 frames");

    touches.clear();
    button->gameObject()->SetActive(true);
    EXPECT_EQ(Play("{\"wait_for\": \"MusicOn\", \"frames\": 5}\n{\"quit\": true}"),
              InputScriptPlayer::Status::Quit);
    // The object is there at once, so the wait costs no frame and the quit on the next line takes
    // effect in the same tick.
    EXPECT_EQ(touches.size(), 1u);
}

}  // namespace
}  // namespace sd::app
