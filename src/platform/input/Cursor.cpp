/*
 * Keeps the mode the game asked for apart from what interrupts it, Escape and lost focus, in one
 * shared state. Queries combine them afresh, so an interruption leaves the requested mode intact.
 */
#include "platform/input/Cursor.h"

#include "platform/core/Assert.h"

namespace sd {
namespace {

struct CursorState {
    CursorLockMode mode = CursorLockMode::None;
    bool visible = true;
    bool escaped = false;  // Escape freed the pointer
    bool focused = true;
};

CursorState& C() {
    static CursorState c;
    return c;
}

}  // namespace

CursorLockMode Cursor::lockState() {
    SD_ASSERT_MAIN_THREAD();
    return C().mode;
}
void Cursor::SetLockState(CursorLockMode mode) {
    SD_ASSERT_MAIN_THREAD();
    C().mode = mode;
    // Only None clears the Escape flag: asking for Locked again while escaped stays suspended.
    if (mode == CursorLockMode::None)
        C().escaped = false;
}
bool Cursor::visible() {
    SD_ASSERT_MAIN_THREAD();
    return C().visible;
}
void Cursor::SetVisible(bool visible) {
    SD_ASSERT_MAIN_THREAD();
    C().visible = visible;
}
bool Cursor::suspended() {
    SD_ASSERT_MAIN_THREAD();
    const CursorState& c = C();
    // Either cause is enough, so after both, focus and a second Escape are needed to resume.
    return c.mode != CursorLockMode::None && (c.escaped || !c.focused);
}
bool Cursor::locked() {
    SD_ASSERT_MAIN_THREAD();
    return C().mode == CursorLockMode::Locked && !suspended();
}
void Cursor::SetFocus(bool focused) {
    SD_ASSERT_MAIN_THREAD();
    C().focused = focused;
}
void Cursor::EscapePressed() {
    SD_ASSERT_MAIN_THREAD();
    CursorState& c = C();
    // Ignored without a lock, so a stray press cannot suspend the next one.
    if (c.mode != CursorLockMode::None)
        c.escaped = !c.escaped;
}
void Cursor::Reset() {
    SD_ASSERT_MAIN_THREAD();
    C() = CursorState{};
}

}  // namespace sd
