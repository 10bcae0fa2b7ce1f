#pragma once
/// Hands: the scripted player's one finger, touch 0. A gesture is planned as one event per
/// frame and each event is queued at the start of its frame, the way the touch screen
/// delivers them, so the game cannot tell the player from a person:
///
///     hands.Tap(button.center(), 3);   // down, held 3 frames, up
///     hands.Drag({from, to});           // down, moves of at most 40 reference px, up
///     ...
///     hands.Tick();                     // once before each frame
///
/// Points are input pixels (origin bottom-left), kept on a 1/64 px grid so that a recording
/// written in window pixels reads back to the very same floats. Main thread only.

#include <deque>
#include <optional>
#include <vector>

#include "platform/input/Input.h"
#include "platform/math/Math.h"

namespace sd::autoplay {

class Hands {
public:
    /// The width the game's screens are laid out for; a drag's step is measured on it.
    static constexpr float kReferenceWidth = 1080.0f;
    /// Longest move of a drag in one frame, reference pixels.
    static constexpr float kMaxDragStep = 40.0f;
    /// A tap holds the finger down this many frames.
    static constexpr int kMinTapFrames = 2;
    static constexpr int kMaxTapFrames = 4;

    /// True while a gesture is under way.
    bool Busy() const { return !plan_.empty(); }
    /// Gestures begun since start.
    int Gestures() const { return gestures_; }

    /// Down at `at`, held `frames` frames (clamped to 2 to 4), up. Ignored while busy.
    void Tap(Vec2 at, int frames);
    /// Down at the first point, along the others in moves of at most kMaxDragStep reference
    /// pixels a frame, up at the last. Ignored while busy or with fewer than two points.
    void Drag(const std::vector<Vec2>& path);
    /// Queues this frame's event of the gesture under way, if any. Call once before each
    /// frame.
    void Tick();
    /// Lets go: a finger that is down lifts where it is in the next Tick, the rest of the
    /// gesture is dropped (a screen change under the player's hand).
    void Release();

    /// The largest step of a drag in input pixels, for the screen as it is now.
    static float MaxStepPixels();
    /// `p` on the 1/64 px grid, inside the screen.
    static Vec2 OnScreen(Vec2 p);

private:
    std::deque<std::optional<TouchEvent>> plan_;
    bool down_ = false;
    Vec2 at_{0.0f};
    int gestures_ = 0;
};

}  // namespace sd::autoplay
