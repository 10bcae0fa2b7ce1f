#pragma once
/// Haptics: the vibration service. One global switch (the player's vibration
/// setting) gates every pulse: while it is off each request is dropped, not delayed. On at
/// start, as the setting's default; the game applies the saved setting before the first
/// frame. Main thread only.
///
///     Haptics::Instance().SetEnabled(settings.vibration);
///     Haptics::Instance().LightImpact();

#include "platform/haptics/HapticsBackend.h"

#include <memory>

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

private:
    void Play(HapticPulse pulse);

    std::shared_ptr<HapticsBackend> backend_;
    bool enabled_ = true;
};

}  // namespace sd
