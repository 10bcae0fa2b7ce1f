#include "toolkit/state/ObjectTimerController.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace sd::toolkit {

void ObjectTimerController::Awake() {
    if (PlayOnAwake)
        StartTimer();
}

void ObjectTimerController::StartTimer() {
    if (Timer != 0.0f || CurrentSection != 0 || countdownRun_ != 0)
        return;
    const std::uint64_t run = ++run_;
    countdownRun_ = run;
    RoutineHandle h = StartRoutine(C_Countdown(run, restartNextFrame_));
    // A sequence without waits has ended (and maybe started again) inside StartRoutine.
    if (countdownRun_ == run)
        countdown_ = h;
    if (!h && countdownRun_ == run)
        countdownRun_ = 0;  // an inactive object starts nothing
}

void ObjectTimerController::OnDisable() {
    // Deactivating the object stops its routines: the countdown is gone, where it stood stays.
    if (!gameObject()->activeInHierarchy()) {
        countdown_ = {};
        countdownRun_ = 0;
    }
}

void ObjectTimerController::ResetTimer() {
    Reset(false);
}

void ObjectTimerController::Reset(bool finishedWithoutWait) {
    if (countdown_) {
        RoutineHandle h = countdown_;
        countdown_ = {};
        StopRoutine(h);
    }
    countdownRun_ = 0;
    ++run_;
    Timer = 0.0f;
    CurrentSection = 0;
    const bool outer = restartNextFrame_;
    restartNextFrame_ = finishedWithoutWait;
    OnReset.Invoke();
    restartNextFrame_ = outer;
}

float ObjectTimerController::NormalizedTime() const {
    if (CurrentSection < 0 || static_cast<std::size_t>(CurrentSection) >= Sequence.size())
        return 0.0f;
    const float t = Sequence[static_cast<std::size_t>(CurrentSection)].Time;
    return t > 0.0f ? Timer / t : 0.0f;
}

Routine ObjectTimerController::C_Countdown(std::uint64_t run, bool fromNextFrame) {
    if (fromNextFrame)
        co_await NextFrame{};
    // Whether the sections themselves waited: a sequence that never does ends in the frame
    // it began, and a restart from its OnReset must wait for the next one.
    bool waited = false;
    for (std::size_t i = 0;; ++i) {
        CurrentSection = static_cast<std::int32_t>(i);
        if (i >= Sequence.size()) {
            countdown_ = {};
            Reset(!waited);
            co_return;
        }
        const float length = Sequence[i].Time;
        Timer = std::max(length, 0.0f);
        while (Timer > 0.0f) {
            co_await NextFrame{};
            waited = true;
            Timer = std::clamp(Timer - Time::deltaTime, 0.0f, length);
        }
        Sequence[i].OnTimeElapsed.Invoke();
        // Reset (or reset and started again) from inside the event: this countdown is over.
        if (run != run_)
            co_return;
    }
}

}  // namespace sd::toolkit
