#pragma once
/// Haptics: the vibration service. One global switch (the player's vibration
/// setting) gates every pulse: while it is off each request is dropped, not delayed. On at
/// start, as the setting's default; the game applies the saved setting before the first
/// frame. Main thread only.
///
///     Haptics::Instance().SetEnabled(settings.vibration);
///     Haptics::Instance().LightImpact();

#include "platform/haptics/HapticsBackend.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace sd {

class Haptics {
public:
    /// A service playing through `backend` (null: the null back end). Main thread.
    explicit Haptics(std::shared_ptr<HapticsBackend> backend = nullptr);

    /// The process-wide service; starts with the null back end. Main thread only.
    static Haptics& Instance();

    /// Installs the back end (null: the null back end). Main thread only.
    void SetBackend(std::shared_ptr<HapticsBackend> backend);
    /// Turns every pulse on or off. Main thread only.
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    /// Whether pulses play. Main thread only.
    [[nodiscard]] bool IsEnabled() const { return enabled_; }

    /// A short light tap; dropped while off. Main thread only.
    void LightImpact();
    /// The warning pattern; dropped while off. Main thread only.
    void Warning();

    /// The device service of that name, got once and kept: "vibrator" gives the vibrator;
    /// any other name gives null. Main thread only.
    class Vibrator* GetSystemService(std::string_view name);

    /// Called once a frame with the frame's real time: plays on what takes time (a vibrator
    /// pattern on a gamepad). Main thread only.
    void Advance(double seconds) { backend_->Advance(seconds); }

private:
    friend class Vibrator;
    void Play(HapticPulse pulse);
    std::unique_ptr<class Vibrator> vibrator_;

    std::shared_ptr<HapticsBackend> backend_;
    bool enabled_ = true;
};

/// The device vibrator, for scenes that buzz on purpose (the player's vibration switch does
/// not gate it). Each call writes a debug line ("haptics: vibrate 16"). Main thread only.
class Vibrator {
public:
    explicit Vibrator(Haptics& owner) : owner_(owner) {}
    /// Vibrates for `milliseconds` (0 or less: nothing).
    void Vibrate(std::int64_t milliseconds);
    /// Off/on durations in ms, repeating from index `repeat` (-1: once).
    void Vibrate(std::span<const std::int64_t> pattern, std::int32_t repeat);
    /// Stops any vibration.
    void Cancel();

private:
    Haptics& owner_;
};

}  // namespace sd
