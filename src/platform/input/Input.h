#pragma once
/// Input: this frame's touches, keys, mouse, axes and gamepad, read anywhere on the main
/// thread. Devices (the SDL back end) and tests feed one queue of events; at the start of
/// each frame (stage 1) the queue is applied and the frame's state is fixed until the next.
/// On desktop the left mouse button is touch 0 unless `SetMouseAsTouch(false)`.
///
///     Input::Inject(TouchEvent{.id = 0, .position = {100, 200}, .kind = TouchEvent::Down});
///     Input::BeginFrame();  // the world's input stage does this
///     Input::GetTouch(0).phase == TouchPhase::Began
///
/// Main thread only.

#include <functional>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/input/KeyCode.h"
#include "platform/math/Math.h"

namespace sd {

/// Where a touch is in its life this frame.
enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

/// One finger on the screen this frame.
struct Touch {
    int fingerId = 0;
    /// Pixels, origin bottom-left.
    Vec2 position{0.0f};
    /// Pixels moved since the last frame.
    Vec2 deltaPosition{0.0f};
    TouchPhase phase = TouchPhase::Began;
    /// Where the finger landed (pixels, origin bottom-left): an on-screen stick that first sees
    /// the finger after it has moved still measures from the landing point.
    Vec2 startPosition{0.0f};
};

/// A finger going down, moving or lifting (position in pixels, origin bottom-left).
struct TouchEvent {
    enum Kind { Down, Move, Up, Cancel };
    int id = 0;
    Vec2 position{0.0f};
    Kind kind = Down;
};
struct KeyEvent {
    KeyCode key = KeyCode::None;
    bool down = true;
};
/// Mouse buttons: 0 left, 1 right, 2 middle.
struct MouseButtonEvent {
    int button = 0;
    bool down = true;
    Vec2 position{0.0f};
};
struct MouseMoveEvent {
    Vec2 position{0.0f};
};
/// Wheel notches, positive away from the player.
struct MouseWheelEvent {
    float notches = 0.0f;
};
/// Gamepad sticks and triggers: 0 left X, 1 left Y, 2 right X, 3 right Y, 4 left trigger,
/// 5 right trigger; sticks -1..1 with Y up, triggers 0..1.
struct GamepadAxisEvent {
    int axis = 0;
    float value = 0.0f;
};
/// Gamepad buttons: 0 south (A), 1 east (B), 2 west (X), 3 north (Y), 4 back, 5 guide,
/// 6 start, 7 left stick, 8 right stick, 9 left shoulder, 10 right shoulder, 11-14 d-pad
/// up, down, left, right.
struct GamepadButtonEvent {
    int button = 0;
    bool down = true;
};
/// The player asked to close the game (the window's close button).
struct QuitEvent {};

using InputEvent = std::variant<TouchEvent, KeyEvent, MouseButtonEvent, MouseMoveEvent,
                                MouseWheelEvent, GamepadAxisEvent, GamepadButtonEvent, QuitEvent>;

class Input {
public:
    /// Queues an event for the next frame.
    static void Inject(const InputEvent& event);
    /// Applies the queue: the state of the new frame. The input system calls it in stage 1.
    static void BeginFrame();
    /// Forgets every state and queued event (a new world, a test's start).
    static void Reset();
    /// Sees every touch event as BeginFrame applies it, whoever sent it (a device, a script,
    /// the scripted player): what a recording of the run's touches needs. Null stops it;
    /// Reset keeps it. Main thread only.
    using TouchObserver = std::function<void(const TouchEvent& applied)>;
    static void SetTouchObserver(TouchObserver observer);

    /// Touches this frame, in the order they began.
    static int touchCount();
    /// Touch `index` (0..touchCount()-1); a default touch when out of range.
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();

    /// Whether the left mouse button plays touch 0 (desktop default: yes).
    static void SetMouseAsTouch(bool on);
    static bool mouseAsTouch();
    /// Whether fingers also play the mouse (default: yes): the pointer follows the latest
    /// finger and the left button is held while one is down. On-screen controls turn it off
    /// so that a thumb on a stick does not also press "MouseLeft".
    static void SetSimulateMouseWithTouches(bool on);
    static bool simulateMouseWithTouches();

    /// Held this frame / went down this frame / went up this frame.
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    /// The same by key name; an unknown name logs one error line and reads false.
    static bool GetKey(std::string_view name);
    static bool GetKeyDown(std::string_view name);
    static bool GetKeyUp(std::string_view name);
    /// True while any key or mouse button is held.
    static bool anyKey();

    /// Mouse button 0 (left), 1 (right), 2 (middle).
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    /// Pointer position, pixels, origin bottom-left.
    static Vec2 mousePosition();

    /// "Mouse X" / "Mouse Y": pointer movement this frame in pixels times 0.1 (Y up);
    /// "Mouse ScrollWheel": 0.1 per wheel notch; "Horizontal" / "Vertical": arrow keys,
    /// A/D and W/S, or the left stick, -1..1. An unknown axis logs once and reads 0.
    static float GetAxis(std::string_view name);

    /// Gamepad axis value (see GamepadAxisEvent) and buttons (see GamepadButtonEvent).
    static float GetGamepadAxis(int axis);
    static bool GetGamepadButton(int button);
    static bool GetGamepadButtonDown(int button);

    /// True once a quit event arrived.
    static bool quitRequested();
};

}  // namespace sd
