/*
 * Funnels both public pulses through Play, which tests the switch in one place and hands the pulse
 * to the installed back end.
 */
#include "platform/haptics/Haptics.h"

#include <utility>

namespace sd {

Haptics::Haptics(std::shared_ptr<HapticsBackend> backend) {
    SetBackend(std::move(backend));
}

Haptics& Haptics::Instance() {
    static Haptics haptics;
    return haptics;
}

void Haptics::SetBackend(std::shared_ptr<HapticsBackend> backend) {
    // Keeps backend_ non-null, so Play can call it without a check.
    backend_ = backend ? std::move(backend) : std::make_shared<NullHapticsBackend>();
}

void Haptics::LightImpact() {
    Play(HapticPulse::LightImpact);
}

void Haptics::Warning() {
    Play(HapticPulse::Warning);
}

void Haptics::Play(HapticPulse pulse) {
    if (!enabled_)
        return;
    backend_->Play(pulse);
}

}  // namespace sd
