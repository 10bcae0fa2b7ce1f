#pragma once
/// AnalyticsHelper: reports each level play twice, at its start and at its finish, to the
/// analytics service and to the social platform's app events (analytics first), and starts
/// the social client when the game starts. Reads the level counters from the save record and
/// times the play in game time. Fire and forget. Main thread only.

#include <cstdint>

namespace sd::flow {

/// How a level play ended; the member name is the "result" text.
enum class FinishResult : std::int32_t { Win = 0, Lose = 1 };

class AnalyticsHelper {
public:
    /// Game time (seconds) of the last level start; 0 until the first.
    static inline float LevelTime = 0.0f;

    /// Starts the social client, which then records the app activation.
    static void Init();
    /// Reports "level_start" and "LevelStarted" with the save record's `Level` and
    /// `LevelsPassed`, and starts timing the play.
    static void LevelStart();
    /// Reports "level_finish" and "LevelCompleted": the counters, the result, the play time
    /// in whole seconds (halves to even) and `progress` in percent.
    static void LevelEnd(FinishResult result, std::int32_t progress);

    /// The progress of a lost play in whole percent: the share of the level's bots that were
    /// defeated, rounded down. 0 for a level without bots.
    static std::int32_t LossProgress(std::int32_t remainingBots, std::int32_t levelBots);
};

}  // namespace sd::flow
