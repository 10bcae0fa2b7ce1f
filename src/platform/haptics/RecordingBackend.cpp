#include "platform/haptics/RecordingBackend.h"

#include "platform/core/Assert.h"

namespace sd {

void RecordingBackend::Play(HapticPulse pulse) {
    SD_ASSERT_MAIN_THREAD();
    pulses_.push_back(pulse);
}

}  // namespace sd
