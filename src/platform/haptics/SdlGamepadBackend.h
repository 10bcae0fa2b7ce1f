#pragma once
/// SdlGamepadBackend: the desktop's vibrator is the first connected gamepad that can rumble.
/// No gamepad, or one without motors, is the normal case on a desktop and stays quiet.
/// Brings up SDL's game-controller part if nobody has yet, and shuts down only what it
/// brought up. Main thread only (SDL's joystick calls belong to the thread that pumps
/// events).

#include "platform/haptics/HapticsBackend.h"
#include "platform/haptics/VibrationPattern.h"

namespace sd {

class SdlGamepadBackend final : public HapticsBackend {
public:
    /// Opens SDL's game-controller part if needed; a failure logs one warning and the back
    /// end then plays nothing. Main thread.
    SdlGamepadBackend();
    ~SdlGamepadBackend() override;
    SdlGamepadBackend(const SdlGamepadBackend&) = delete;
    SdlGamepadBackend& operator=(const SdlGamepadBackend&) = delete;

    /// Rumbles the gamepad: a light tap is a short buzz of the small motor, the warning a
    /// longer buzz of both. Main thread only.
    void Play(HapticPulse pulse) override;
    /// The vibrator on the desktop: the pad rumbles both motors at half strength for the
    /// duration; a pattern rumbles each "on" span in turn on the frame clock. Main thread only.
    void Vibrate(std::int64_t milliseconds) override;
    void Vibrate(std::span<const std::int64_t> pattern, std::int32_t repeat) override;
    void Cancel() override;
    void Advance(double seconds) override;
    /// True when SDL's game-controller part is up. Main thread only.
    [[nodiscard]] bool Ready() const { return ready_; }

private:
    void* FindGamepad();

    void RumbleOn(std::int64_t milliseconds);

    void* gamepad_ = nullptr;  // SDL_GameController, opened by us
    VibrationPattern pattern_;
    bool ready_ = false;
    bool ownsSubsystem_ = false;
};

}  // namespace sd
