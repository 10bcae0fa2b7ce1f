/*
 * Sends each level event to two services: the analytics client first, then the social client.
 * `LevelStart` stamps the game time in the shared static `LevelTime`, and `LevelEnd` measures the
 * play from that stamp, so a start has to come before its finish. Both read the level counters
 * from the save record at the moment of the call and hand their named values to `Report`.
 * `LossProgress` stands apart as plain arithmetic on bot counts.
 */
#include "flow/AnalyticsHelper.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "persistence/SLS.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/analytics/SocialClient.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace sd::flow {
namespace {
using persistence::SLS;

const char* ResultName(FinishResult r) {
    return r == FinishResult::Win ? "Win" : "Lose";
}

// Seconds since the level start, to the nearest whole second with halves to the even
// neighbour (the default rounding mode).
std::int32_t PlaySeconds() {
    // A play of 12.5 s gives 12, and one of 13.5 s gives 14.
    const double seconds =
        std::nearbyint(Time::time - static_cast<double>(AnalyticsHelper::LevelTime));
    constexpr double kMax = std::numeric_limits<std::int32_t>::max();
    // Clamping comes before the cast because converting a double outside the 32-bit range to an
    // integer is undefined behaviour.
    return static_cast<std::int32_t>(std::clamp(seconds, -kMax, kMax));
}

void Report(const char* event, const char* appEvent, std::int32_t level,
            AnalyticsParameters parameters) {
    AnalyticsClient& analytics = AnalyticsClient::Instance();
    analytics.LogEvent(event, parameters);
    analytics.Flush();
    // The list is moved only here, in its last use; moving it into `LogEvent` would leave nothing
    // dependable for this call.
    SocialClient::Instance().LogAppEvent(appEvent, static_cast<double>(level),
                                         std::move(parameters));
}
}  // namespace

void AnalyticsHelper::Init() {
    SocialClient& social = SocialClient::Instance();
    if (social.IsInitialized())
        social.ActivateApp();
    else
        social.Init([] { SocialClient::Instance().ActivateApp(); });
}

void AnalyticsHelper::LevelStart() {
    LevelTime = static_cast<float>(Time::time);
    const std::int32_t level = SLS::Data().Level.Value();
    const std::int32_t passed = SLS::Data().LevelsPassed.Value();
    log::Info("Start: {}", level);
    Report("level_start", "LevelStarted", level,
           {{"level_number", level}, {"level_count", passed}});
}

void AnalyticsHelper::LevelEnd(FinishResult result, std::int32_t progress) {
    const std::int32_t time = PlaySeconds();
    const std::int32_t level = SLS::Data().Level.Value();
    const std::int32_t passed = SLS::Data().LevelsPassed.Value();
    log::Info("End: level_n({}) level_c({}) {} t({}) {}%", level, passed, ResultName(result), time,
              progress);
    Report("level_finish", "LevelCompleted", level,
           {{"level_number", level},
            {"level_count", passed},
            {"result", std::string(ResultName(result))},
            {"time", time},
            {"progress", progress}});
}

std::int32_t AnalyticsHelper::LossProgress(std::int32_t remainingBots, std::int32_t levelBots) {
    // Besides the division by zero, this keeps `std::clamp` below from getting an upper bound
    // under its lower one.
    if (levelBots <= 0)
        return 0;
    // In whole numbers: real arithmetic gives 19 for one of five bots defeated.
    const std::int64_t remaining = std::clamp(remainingBots, 0, levelBots);
    // With 5 bots and 4 remaining this is 1 * 100 / 5 = 20; with 3 and 2 remaining, 100 / 3 gives
    // 33. The 64-bit `remaining` widens the product, so the factor of 100 cannot overflow.
    return static_cast<std::int32_t>((levelBots - remaining) * 100 / levelBots);
}

}  // namespace sd::flow
