#include "toolkit/physics/WorldTimeController.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Time.h"

namespace sd::toolkit {

namespace {
// Shorter steps cost too much; longer ones let fast bodies tunnel.
constexpr float kMinStep = 0.004f;
constexpr float kMaxStep = 0.1f;
}  // namespace

void WorldTimeController::SetTimeScale(float scale) {
    if (std::isfinite(scale))
        timeScale = std::clamp(scale, 0.0f, 1.0f);
}

void WorldTimeController::Update() {
    // Data may hold any number: the field is clamped where it is used as well.
    const float scale = std::isfinite(timeScale) ? std::clamp(timeScale, 0.0f, 1.0f) : 1.0f;
    Time::SetTimeScale(scale);
    Time::fixedDeltaTime = std::clamp(initialFixedDeltaTime * scale, kMinStep, kMaxStep);
}

}  // namespace sd::toolkit
