#pragma once
/// ObjectTimerController: a timed sequence of sections (a gate's "Open", "Hold" 5 s, "Close").
/// StartTimer runs the sections in order, each counting its Time down to 0 and then firing its
/// OnTimeElapsed; after the last one the timer resets, fires OnReset and can start again.
/// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace sd::toolkit {

class ObjectTimerController : public Behaviour {
public:
    struct SequenceSection {
        std::string name;
        float Time = 1.0f;
        Event<> OnTimeElapsed;
    };

    bool PlayOnAwake = false;
    Event<> OnReset;
    /// Seconds left in the current section.
    float Timer = 0.0f;
    /// Index into Sequence.
    std::int32_t CurrentSection = 0;
    std::vector<SequenceSection> Sequence;

    void Awake() override;
    void OnDisable() override;

    /// Runs the sequence when the timer is idle; otherwise nothing.
    void StartTimer();
    /// Stops the countdown, puts Timer and CurrentSection back to 0 and fires OnReset.
    void ResetTimer();
    /// Timer over the current section's Time, 1 down to 0 within a section; 0 when the
    /// section does not exist or its Time is not above 0.
    float NormalizedTime() const;
    bool IsRunning() const { return countdownRun_ != 0; }

private:
    Routine C_Countdown(std::uint64_t run, bool fromNextFrame);
    void Reset(bool finishedWithoutWait);

    RoutineHandle countdown_;
    // The number of the countdown running, 0 when none: set before the routine starts, so a
    // start from inside a section that ends at once finds the timer busy.
    std::uint64_t countdownRun_ = 0;
    // Each start and each reset gets a new number: a countdown whose number is no longer
    // current has been reset from inside one of its own events and must not go on.
    std::uint64_t run_ = 0;
    // True while OnReset runs for a sequence that finished without waiting a frame: a restart
    // from there waits for the next frame instead of running the whole sequence again at once.
    bool restartNextFrame_ = false;
};

}  // namespace sd::toolkit
