#pragma once
/// What actually buzzes: a gamepad on the desktop, the phone's vibrator later, a recorder in
/// tests. The Haptics service has already applied the player's on/off switch before a back
/// end is called. Main thread only.

namespace sd {

/// The pulses the game asks for.
enum class HapticPulse {
    LightImpact,  ///< a short light tap: a hit lands, a menu item is touched
    Warning,      ///< a stronger "no": what the player asked for is refused
};

class HapticsBackend {
public:
    virtual ~HapticsBackend() = default;
    /// Produces one pulse; a device that is missing is no error. Main thread only.
    virtual void Play(HapticPulse pulse) = 0;
};

/// Feels nothing: the back end of headless runs.
class NullHapticsBackend final : public HapticsBackend {
public:
    /// Does nothing. Main thread only.
    void Play(HapticPulse) override {}
};

}  // namespace sd
