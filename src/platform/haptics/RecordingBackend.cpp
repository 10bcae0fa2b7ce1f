/*
 * Turns incoming calls into entries in two lists, pulses as enum values and vibrator calls as
 * text. The order between a pulse and a vibrator call is therefore not kept.
 */
#include "platform/haptics/RecordingBackend.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "platform/core/Assert.h"

namespace sd {

void RecordingBackend::Play(HapticPulse pulse) {
    SD_ASSERT_MAIN_THREAD();
    pulses_.push_back(pulse);
}

void RecordingBackend::GetSystemService(std::string_view name) {
    SD_ASSERT_MAIN_THREAD();
    calls_.push_back("getSystemService " + std::string(name));
}

void RecordingBackend::Vibrate(std::int64_t milliseconds) {
    SD_ASSERT_MAIN_THREAD();
    calls_.push_back(fmt::format("vibrate {}", milliseconds));
}

void RecordingBackend::Vibrate(std::span<const std::int64_t> pattern, std::int32_t repeat) {
    SD_ASSERT_MAIN_THREAD();
    // Formatted at once because the span only borrows the caller's numbers; an empty pattern still
    // leaves a line, "vibrate [] -1".
    calls_.push_back(fmt::format("vibrate [{}] {}", fmt::join(pattern, ","), repeat));
}

void RecordingBackend::Cancel() {
    SD_ASSERT_MAIN_THREAD();
    calls_.push_back("cancel");
}

}  // namespace sd
