#pragma once
/// Cursor: the mouse pointer's lock and visibility. Locked turns the mouse into a relative
/// look device (the pointer stays put and only its motion counts); confined keeps the pointer
/// inside the window. Escape, or the window losing focus, suspends a lock so the player gets
/// the pointer back (mouse axes read 0 meanwhile); Escape again, or focus returning, resumes
/// it. While a lock holds, the left button does not play touch 0. Main thread only.

namespace sd {

enum class CursorLockMode { None = 0, Locked = 1, Confined = 2 };

class Cursor {
public:
    /// What the game asked for.
    static CursorLockMode lockState();
    static void SetLockState(CursorLockMode mode);
    /// Whether the pointer is drawn.
    static bool visible();
    static void SetVisible(bool visible);
    /// True while a lock the game asked for is suspended (by Escape or lost focus).
    static bool suspended();
    /// Whether a lock is in force now: locked and not suspended.
    static bool locked();
    /// The window gained or lost focus (the device back end calls this).
    static void SetFocus(bool focused);
    /// Escape went down this frame (the input stage calls this).
    static void EscapePressed();
    /// Back to no lock, visible, focused, nothing suspended (a new world, a test's start).
    static void Reset();
};

}  // namespace sd
