#pragma once
/// Time: the clock of the frame loop. Written by the world at the start of each frame and
/// inside each physics step; read anywhere on the main thread.

#include <cstdint>

namespace sd {

struct Time {
    /// Seconds of game time this frame took (scaled); the step length inside physics steps.
    static inline float deltaTime = 0.0f;
    /// Seconds of real time this frame took.
    static inline float unscaledDeltaTime = 0.0f;
    /// Seconds of game time since start (scaled).
    static inline double time = 0.0;
    /// Seconds of real time since start, as counted by frames.
    static inline double unscaledTime = 0.0;
    /// Seconds since the process started; in stepped runs (a fixed frame time) it is
    /// counted by frames.
    static inline double realtimeSinceStartup = 0.0;
    /// Seconds of game time at the end of the latest physics step (the sum of every step
    /// taken); between steps `time - fixedTime` is how far a frame has run past the physics.
    static inline double fixedTime = 0.0;
    /// Seconds of game time per physics step.
    static inline float fixedDeltaTime = 0.02f;
    /// Game time per real time; 0 pauses game time (and physics).
    static float timeScale() { return timeScale_; }
    /// Sets the time scale; false, with one error line and the old value kept, for a value
    /// below zero or not finite (game time never runs backwards). Main thread only.
    static bool SetTimeScale(float scale);
    /// Frames begun since start; the first frame is 1.
    static inline std::int64_t frameCount = 0;
    /// Physics steps taken since start.
    static inline std::int64_t fixedStepCount = 0;
    /// Most frame time (seconds) fed to the physics accumulator per frame.
    static inline float maximumDeltaTime = 0.333f;
    /// True in `--fixed-dt` runs (`WorldSettings::lockstep`): worker results are applied at
    /// fixed frames so a seeded run repeats exactly.
    static inline bool lockstep = false;
    /// True while physics steps run (deltaTime is then the step length).
    static inline bool inFixedStep = false;

    /// Puts every clock back to its start values (a new world does this).
    static void Reset() {
        deltaTime = unscaledDeltaTime = 0.0f;
        time = unscaledTime = realtimeSinceStartup = fixedTime = 0.0;
        fixedDeltaTime = 0.02f;
        timeScale_ = 1.0f;
        frameCount = fixedStepCount = 0;
        maximumDeltaTime = 0.333f;
        lockstep = false;
        inFixedStep = false;
    }

private:
    static inline float timeScale_ = 1.0f;
};

}  // namespace sd
