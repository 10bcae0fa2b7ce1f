/*
 * Appends each pulse unfiltered, so repeats stay separate entries in order.
 */
#include "platform/haptics/RecordingBackend.h"

namespace sd {

void RecordingBackend::Play(HapticPulse pulse) {
    pulses_.push_back(pulse);
}

}  // namespace sd
