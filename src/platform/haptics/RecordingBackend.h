#pragma once
/// RecordingBackend: keeps every pulse that reached it, in order, so a test can check what
/// the player would have felt. Main thread only.

#include "platform/haptics/HapticsBackend.h"

#include <string>
#include <vector>

namespace sd {

class RecordingBackend final : public HapticsBackend {
public:
    /// Records the pulse. Main thread only.
    void Play(HapticPulse pulse) override;
    /// Every pulse delivered so far, oldest first. Main thread only.
    [[nodiscard]] const std::vector<HapticPulse>& Pulses() const { return pulses_; }
    /// Forgets the pulses recorded so far. Main thread only.
    void Clear() {
        pulses_.clear();
        calls_.clear();
    }
    /// Records the vibrator calls as lines: "getSystemService vibrator", "vibrate 16",
    /// "vibrate [0,40,30,40] -1", "cancel". Main thread only.
    void GetSystemService(std::string_view name) override;
    void Vibrate(std::int64_t milliseconds) override;
    void Vibrate(std::span<const std::int64_t> pattern, std::int32_t repeat) override;
    void Cancel() override;
    /// Every vibrator call so far, oldest first. Main thread only.
    [[nodiscard]] const std::vector<std::string>& Calls() const { return calls_; }

private:
    std::vector<HapticPulse> pulses_;
    std::vector<std::string> calls_;
};

}  // namespace sd
