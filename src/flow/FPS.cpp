/*
 * Measures the frame rate in two ways that share the counters. `Update` counts each frame and, in
 * detail mode, tracks the lowest and highest instantaneous rate; the `Timer` routine wakes once
 * per period of real time, writes the totals and clears them for the next period. `OnEnable`
 * restarts that routine and shows or hides the detail labels.
 */
#include "flow/FPS.h"

#include <cmath>
#include <limits>
#include <string>

#include "platform/core/Time.h"
#include "platform/ui/Text.h"

namespace sd::flow {
namespace {
void Show(const Ref<Text>& label, bool shown) {
    if (Text* t = label.Get())
        t->gameObject()->SetActive(shown);
}
void Write(const Ref<Text>& label, std::string text) {
    if (Text* t = label.Get())
        t->text = std::move(text);
}
}  // namespace

void FPS::OnEnable() {
    StopRoutine(timer_);
    timer_ = StartRoutine(Timer(1.0f));
    Show(everyFrameText, showDetail);
    Show(detailsText, showDetail);
}

void FPS::Update() {
    ++frames;
    if (!showDetail)
        return;
    // A frame of no measurable duration (or one so short its rate passes 32 bits) has no
    // rate to show; it still counts as a frame.
    const double seconds = Time::unscaledDeltaTime;
    if (!(seconds > 0.0))
        return;
    // Fractions are dropped: a frame of 0.017 s is 58.8 per second and shows as 58.
    const double rate = std::trunc(1.0 / seconds);
    if (rate > std::numeric_limits<std::int32_t>::max())
        return;
    const auto r = static_cast<std::int32_t>(rate);
    // The first rate of a period sets both bounds, so from then on a rate can pass only one of
    // them and the else-if chain is enough.
    if (minDelta == -1) {
        minDelta = maxDelta = r;
    } else if (r < minDelta) {
        minDelta = r;
    } else if (r > maxDelta) {
        maxDelta = r;
    }
    Write(everyFrameText, std::to_string(r));
}

Routine FPS::Timer(float period) {
    while (isActiveAndEnabled()) {
        co_await RealSeconds(period);
        Write(everySecondText, std::to_string(frames));
        frames = 0;
        if (showDetail) {
            // A period in which no frame had a usable rate shows "-1 -1".
            Write(detailsText, std::to_string(minDelta) + " " + std::to_string(maxDelta));
            minDelta = maxDelta = -1;
        }
    }
}

}  // namespace sd::flow
