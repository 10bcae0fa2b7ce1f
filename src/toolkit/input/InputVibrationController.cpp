#include "toolkit/input/InputVibrationController.h"

#include <cmath>

#include "platform/core/Time.h"
#include "platform/haptics/Haptics.h"
#include "toolkit/input/InputHubController.h"
#include "toolkit/input/SetupError.h"

namespace sd::toolkit {
namespace {

// The phone's vibrator, asked for once in the run.
Vibrator* DeviceVibrator() {
    static Vibrator* vibrator = Haptics::Instance().GetSystemService("vibrator");
    return vibrator;
}

}  // namespace

std::int64_t InputVibrationController::FrameMilliseconds(float seconds) {
    // In 32-bit floats, as the phone's bridge computes it: 0.02 * 1000 is exactly 20 there.
    const float ms = seconds * 1000.0f;
    return static_cast<std::int64_t>(std::trunc(ms));
}

void InputVibrationController::Vibrate(float lowFrequency, float highFrequency) {
    InputHubController* hub = Hub.Get();
    if (!hub) {
        SetupError(*this, "InputVibrationController", "no Hub");
        return;
    }
    if (hub->InputMode != InputHubController::Mode::Touchscreen)
        return;
    if (!(lowFrequency > 0.0f || highFrequency > 0.0f) || !(Power > 0.0f))
        return;
    if (Vibrator* v = DeviceVibrator())
        v->Vibrate(FrameMilliseconds(Time::deltaTime));
}

}  // namespace sd::toolkit
