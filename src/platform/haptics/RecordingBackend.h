#pragma once
/// RecordingBackend: keeps every pulse that reached it, in order, so a test can check what
/// the player would have felt. Main thread only.

#include "platform/haptics/HapticsBackend.h"

#include <vector>

namespace sd {

class RecordingBackend final : public HapticsBackend {
public:
    /// Records the pulse. Main thread only.
    void Play(HapticPulse pulse) override;
    /// Every pulse delivered so far, oldest first. Main thread only.
    [[nodiscard]] const std::vector<HapticPulse>& Pulses() const { return pulses_; }
    /// Forgets the pulses recorded so far. Main thread only.
    void Clear() { pulses_.clear(); }

private:
    std::vector<HapticPulse> pulses_;
};

}  // namespace sd
