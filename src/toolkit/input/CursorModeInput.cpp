#include "toolkit/input/CursorModeInput.h"

namespace sd::toolkit {

void CursorModeInput::OnEnable() {
    updater_ = StartRoutine(CursorUpdater());
}

void CursorModeInput::OnDisable() {
    StopRoutine(updater_);
    updater_ = {};
}

Routine CursorModeInput::CursorUpdater() {
    for (;;) {
        // Locked to confined goes through one period unlocked, as the platform wants a
        // released pointer before it can be confined.
        if (Cursor::lockState() == CursorLockMode::Locked && lockMode == CursorLockMode::Confined)
            Cursor::SetLockState(CursorLockMode::None);
        else
            Cursor::SetLockState(lockMode);
        Cursor::SetVisible(Cursor::lockState() != CursorLockMode::Locked);
        co_await Seconds{refreshRate};
    }
}

}  // namespace sd::toolkit
