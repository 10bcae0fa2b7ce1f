#include "platform/haptics/Haptics.h"

#include <utility>

#include "platform/core/Assert.h"

namespace sd {

Haptics::Haptics(std::shared_ptr<HapticsBackend> backend) {
    SD_ASSERT_MAIN_THREAD();
    SetBackend(std::move(backend));
}

Haptics& Haptics::Instance() {
    SD_ASSERT_MAIN_THREAD();
    static Haptics haptics;
    return haptics;
}

void Haptics::SetBackend(std::shared_ptr<HapticsBackend> backend) {
    SD_ASSERT_MAIN_THREAD();
    backend_ = backend ? std::move(backend) : std::make_shared<NullHapticsBackend>();
}

void Haptics::LightImpact() {
    SD_ASSERT_MAIN_THREAD();
    Play(HapticPulse::LightImpact);
}

void Haptics::Warning() {
    SD_ASSERT_MAIN_THREAD();
    Play(HapticPulse::Warning);
}

void Haptics::Play(HapticPulse pulse) {
    if (!enabled_)
        return;
    backend_->Play(pulse);
}

}  // namespace sd
