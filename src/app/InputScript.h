#pragma once
/// InputScript: a file of JSON lines that plays the game by injecting input, one step after
/// another (the format is in docs/input-script.md). The reader checks every line before the
/// first frame; the player then runs the steps, a few frames each, and logs each one:
///
///     InputScriptRead read = ReadInputScriptFile("tap.jsonl");
///     if (!read) { log::Error("{}", read.error); return 2; }
///     InputScriptPlayer player(std::move(read.steps), nullptr);
///     while (player.Tick() == InputScriptPlayer::Status::Running) world.Step();
///
/// Points are window pixels from the top-left corner; objects are found by name or by a path
/// of names ("WeaponTile1/BuyBtn"), active ones only, and tapped at the centre of their UI
/// rectangle. Main thread only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/KeyCode.h"
#include "platform/math/Math.h"

namespace sd::app {

/// One checked line of a script.
struct ScriptStep {
    enum class Kind {
        Wait,
        WaitFor,
        Tap,
        TapAt,
        PressAt,
        MoveTo,
        Release,
        Drag,
        Key,
        Screenshot,
        Quit,
        KeyDown,
        KeyUp,
        MouseButton,
        MouseMove,
        Scroll,
        TouchDown,
        TouchMove,
        TouchUp,
        Gamepad,
        Pad
    };
    Kind kind = Kind::Wait;
    /// Line of the file, from 1.
    int line = 0;
    /// Object name or path (wait_for, tap, drag's start); screenshot file.
    std::string name;
    /// Drag's end object.
    std::string to;
    /// Window pixels from the top-left (tap_at, press_at, move_to).
    Vec2 point{0.0f};
    /// Frames the step takes (wait, move_to) or may wait at most (wait_for).
    int frames = 0;
    KeyCode key = KeyCode::None;
    /// Touch finger or mouse button (touch_*, mouse_button), pad axis or button (pad).
    int id = 0;
    /// A button held or let go (mouse_button), a pad plugged in or out (gamepad), a pad
    /// binding that is a button (pad).
    bool down = false;
    /// Wheel notches (scroll), a pad axis's value (pad); a relative mouse move (mouse_move:
    /// window pixels, y down) is in `point`.
    float value = 0.0f;
};

/// Frames a tap holds the touch down before it lifts.
inline constexpr int kTapFrames = 3;
/// Frames a drag moves over, from its start object to its end object.
inline constexpr int kDragFrames = 20;
/// Frames a wait_for waits at most unless its line gives "frames": 10 s at 60 frames a second.
inline constexpr int kWaitForFrames = 600;

/// What reading a script gave: the steps, or the one line that says what is wrong.
struct InputScriptRead {
    std::vector<ScriptStep> steps;
    /// Empty when the script is good; otherwise names the file, the line and the field.
    std::string error;
    explicit operator bool() const { return error.empty(); }
};

/// Reads a script's text; `fileName` names it in the error line. Any thread.
[[nodiscard]] InputScriptRead ReadInputScript(std::string_view text, std::string_view fileName);
/// Reads a script file (at most 1 MiB). Any thread.
[[nodiscard]] InputScriptRead ReadInputScriptFile(const std::filesystem::path& file);

/// Plays checked steps into the input queue, one call per frame.
class InputScriptPlayer {
public:
    enum class Status {
        Running,   ///< steps remain
        Finished,  ///< every step ran; the game goes on by itself
        Quit,      ///< a quit step ran: the run ends, exit 0
        Failed,    ///< a step could not run (see failure()): the run ends, exit 3
    };
    /// Takes a screenshot of a coming frame; false when the run draws nothing (headless),
    /// and the step is only logged.
    using ScreenshotHook = std::function<bool(const std::filesystem::path& file)>;

    /// `screenshot` may be null (headless).
    InputScriptPlayer(std::vector<ScriptStep> steps, ScreenshotHook screenshot);

    /// Runs the script up to the next frame: call once before each frame. Main thread only.
    Status Tick();
    /// The line that says why the script failed.
    const std::string& failure() const { return failure_; }

private:
    enum class Next { Hold, Done, Quit, Fail };
    Next Run(const ScriptStep& step);
    bool Resolve(const ScriptStep& step, const std::string& name, Vec2& screen);
    void Touch(int kind, Vec2 screen);
    Next Fail(const ScriptStep& step, const std::string& why);

    std::vector<ScriptStep> steps_;
    ScreenshotHook screenshot_;
    std::size_t index_ = 0;
    int tick_ = 0;      // frames spent in the current step
    Vec2 touch_{0.0f};  // where touch 0 is, input pixels (origin bottom-left)
    Vec2 mouse_{0.0f};  // where the pointer is, input pixels
    std::vector<std::pair<int, Vec2>> fingers_;  // touch_down fingers held, input pixels
    Vec2 from_{0.0f};                            // a move's or drag's start, input pixels
    Vec2 to_{0.0f};                              // its end
    Status status_ = Status::Running;
    std::string failure_;
};

}  // namespace sd::app
