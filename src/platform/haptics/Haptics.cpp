/*
 * Sends two kinds of request to one back end: pulses pass through Play, which drops them while the
 * switch is off, and vibrator calls skip that switch. SetBackend swaps in a null back end for a
 * null pointer, so the callers use backend_ unchecked.
 */
#include "platform/haptics/Haptics.h"

#include <utility>

#include <fmt/ranges.h>

#include "platform/core/Assert.h"
#include "platform/core/Log.h"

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

Vibrator* Haptics::GetSystemService(std::string_view name) {
    SD_ASSERT_MAIN_THREAD();
    if (name != "vibrator")
        return nullptr;
    if (!vibrator_) {
        // The back end is told on the first lookup alone. The kept Vibrator reads backend_ through
        // its owner at each call, so pointers already handed out follow a later SetBackend.
        backend_->GetSystemService(name);
        vibrator_ = std::make_unique<Vibrator>(*this);
    }
    return vibrator_.get();
}

void Vibrator::Vibrate(std::int64_t milliseconds) {
    SD_ASSERT_MAIN_THREAD();
    if (milliseconds <= 0)
        return;
    log::Debug("haptics: vibrate {}", milliseconds);
    owner_.backend_->Vibrate(milliseconds);
}

void Vibrator::Vibrate(std::span<const std::int64_t> pattern, std::int32_t repeat) {
    SD_ASSERT_MAIN_THREAD();
    if (pattern.empty())
        return;
    // With 4 spans, -1 to 3 pass; 4 or -2 is logged and dropped. Empty patterns must leave
    // earlier, or size() - 1 would wrap around in the message.
    if (repeat < -1 || repeat >= static_cast<std::int32_t>(pattern.size())) {
        log::Error("haptics: vibrate pattern repeat index {} outside 0..{}", repeat,
                   pattern.size() - 1);
        return;
    }
    log::Debug("haptics: vibrate [{}] {}", fmt::join(pattern, ","), repeat);
    owner_.backend_->Vibrate(pattern, repeat);
}

void Vibrator::Cancel() {
    SD_ASSERT_MAIN_THREAD();
    log::Debug("haptics: cancel");
    owner_.backend_->Cancel();
}

void Haptics::Play(HapticPulse pulse) {
    if (!enabled_)
        return;
    backend_->Play(pulse);
}

}  // namespace sd
