#pragma once
/// WorldTimeController: slow motion for the whole world. Every frame it sets the game's time
/// scale and shortens the physics step with it, so slowed bodies still move smoothly.
/// Main thread only.

#include "platform/core/Component.h"

namespace sd::toolkit {

class WorldTimeController : public Behaviour {
public:
    /// Game time per real time, 0 … 1.
    float timeScale = 1.0f;
    /// Physics step length at full speed, seconds.
    float initialFixedDeltaTime = 0.02f;

    float TimeScale() const { return timeScale; }
    /// Clamps to 0 … 1 (time never runs backwards here).
    void SetTimeScale(float scale);

    void Update() override;
};

}  // namespace sd::toolkit
