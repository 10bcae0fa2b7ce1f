#pragma once
/// InputVibrationController: buzzes the phone for one frame when the player is on the
/// touchscreen (a pad or keyboard player feels nothing through it). Main thread only.

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace sd::toolkit {

class InputHubController;

class InputVibrationController : public Behaviour {
public:
    /// Device number; nothing reads it.
    std::int32_t DeviceIndex = 0;
    /// Above 0 for the buzz to play.
    float Power = 1.0f;
    /// Whose device decides whether to buzz.
    Ref<InputHubController> Hub;

    /// Vibrates for this frame's length (ms, truncated) when the hub is on the touchscreen,
    /// a strength is above 0 and Power is above 0; the strengths set no amplitude.
    void Vibrate(float lowFrequency, float highFrequency);
    /// Milliseconds for a frame of `seconds`, as the phone is asked: 0.02 s gives 20.
    static std::int64_t FrameMilliseconds(float seconds);
};

}  // namespace sd::toolkit
