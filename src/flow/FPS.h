#pragma once
/// FPS: the frame-rate overlay, a diagnostic with no link to the game. It shows the frames
/// drawn in each second and, in detail mode, the rate of every frame and the lowest and
/// highest rate of the last second. Rates are whole frames per second from real (unscaled)
/// frame durations. Main thread only.

#include <cstdint>

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace sd {
class Text;
}

namespace sd::flow {

class FPS : public Behaviour {
public:
    bool showDetail = true;
    /// Lowest and highest rate of the last period ("52 61").
    Ref<Text> detailsText;
    /// Rate of the current frame.
    Ref<Text> everyFrameText;
    /// Frames drawn in the last period.
    Ref<Text> everySecondText;
    /// Frames counted since the last report.
    std::int32_t frames = 0;
    /// Highest and lowest per-frame rate of the period, frames per second; -1 while none.
    std::int32_t maxDelta = -1;
    std::int32_t minDelta = -1;

    /// Reports once per `period` seconds of real time while the overlay is active and enabled.
    Routine Timer(float period);

    void OnEnable() override;
    void Update() override;

private:
    // The running Timer: enabling again within a period replaces it rather than adding a
    // second report.
    RoutineHandle timer_;
};

}  // namespace sd::flow
