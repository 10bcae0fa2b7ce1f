#pragma once
/// What actually buzzes: a gamepad on the desktop, the phone's vibrator later, a recorder in
/// tests. The Haptics service has already applied the player's on/off switch before a back
/// end is called. Main thread only.

#include <cstdint>
#include <span>
#include <string_view>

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

    // The device vibrator (a phone's motor; a pad on the desktop). Not gated by the player's
    // switch: scenes that buzz on purpose ask for it. Each does nothing unless overridden.
    /// The vibrator was asked for by name, once. Main thread only.
    virtual void GetSystemService(std::string_view /*name*/) {}
    /// Vibrates for `milliseconds`. Main thread only.
    virtual void Vibrate(std::int64_t /*milliseconds*/) {}
    /// Plays off/on durations (ms), repeating from index `repeat`, or once when it is -1.
    virtual void Vibrate(std::span<const std::int64_t> /*pattern*/, std::int32_t /*repeat*/) {}
    /// Stops any vibration. Main thread only.
    virtual void Cancel() {}
    /// The frame clock moved on by `seconds` (real time): a device playing a pattern one
    /// rumble at a time starts its next one here. Main thread only.
    virtual void Advance(double /*seconds*/) {}
};

/// Feels nothing: the back end of headless runs.
class NullHapticsBackend final : public HapticsBackend {
public:
    /// Does nothing. Main thread only.
    void Play(HapticPulse) override {}
};

}  // namespace sd
