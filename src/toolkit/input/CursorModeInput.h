#pragma once
/// CursorModeInput: keeps the mouse cursor in the scene's lock mode while enabled, asking
/// again every refreshRate seconds (so a lock Escape suspended holds its place). Main thread.

#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/input/Cursor.h"

namespace sd::toolkit {

class CursorModeInput : public Behaviour {
public:
    /// The lock every CursorModeInput asks for.
    static inline CursorLockMode lockMode = CursorLockMode::Locked;
    /// Seconds of game time between two asks.
    static inline float refreshRate = 0.3f;

    void OnEnable() override;
    void OnDisable() override;
    /// Asks for lockMode (passing through no lock from locked to confined), shows the cursor
    /// when unlocked, waits refreshRate, repeats.
    Routine CursorUpdater();

private:
    RoutineHandle updater_;
};

}  // namespace sd::toolkit
