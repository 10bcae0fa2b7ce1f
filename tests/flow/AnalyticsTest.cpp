/*
 * Checks the loss progress arithmetic and the events that a level's start and finish send to the
 * two clients. The fixture puts one recording backend behind both clients, so a single list shows
 * the order across them, and gives its tests in-memory preferences and reset save data. Game time
 * is advanced by hand, because a finish reports the time since the last start. The last test swaps
 * the recorder for the file backend and matches the lines it wrote.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "flow/AnalyticsHelper.h"
#include "persistence/SLS.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/analytics/JsonLinesBackend.h"
#include "platform/analytics/SocialClient.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/prefs/PrefStore.h"

namespace sd::flow {
namespace {

using persistence::SLS;

TEST(LossProgressTest, DefeatedShareInWholePercentRoundedDown) {
    struct Case {
        int levelBots, remaining, expected;
    };
    // With 8 bots and 3 left, 5 of 8 are down: 62.5 is cut to 62. A bot count of zero or below has
    // no share to work out and must give 0.
    const Case cases[] = {
        {5, 4, 20}, {10, 6, 40}, {3, 2, 33},  {8, 3, 62},
        {0, 0, 0},  {8, 8, 0},   {4, 0, 100}, {-2, 1, 0},
    };
    // The call takes the remaining count first, the reverse of the order in the struct.
    for (const Case& c : cases)
        EXPECT_EQ(AnalyticsHelper::LossProgress(c.remaining, c.levelBots), c.expected)
            << c.remaining << " of " << c.levelBots << " alive";
}

// Keeps every event and counts the flushes, in call order across both clients.
class Recorder final : public AnalyticsBackend {
public:
    void Deliver(const AnalyticsEvent& e) override {
        events.push_back(e);
        // The service prefix tells the two clients apart, since they share this one backend.
        order.push_back(e.service + ":" + e.name);
    }
    // A flush carries no service name, so flushes from the two clients look alike in the list.
    void Flush() override { order.push_back("flush"); }
    std::vector<AnalyticsEvent> events;
    std::vector<std::string> order;
};

class AnalyticsHelperTest : public ::testing::Test {
protected:
    // Save data, clock and LevelTime are static and outlive a test. LevelTime is put back here and
    // not in the destructor, so a test must not count on it after the fixture is gone.
    AnalyticsHelperTest() {
        PrefStore::SetCurrent(PrefStore::CreateInMemory());
        SLS::ResetForTests();
        Time::Reset();
        AnalyticsHelper::LevelTime = 0.0f;
        Install(recorder);
    }
    // Undoes the setup in reverse order. The clients are singletons and would otherwise carry the
    // recorder into the next test.
    ~AnalyticsHelperTest() override {
        Install(nullptr);
        Time::Reset();
        SLS::ResetForTests();
        PrefStore::SetCurrent(nullptr);
    }
    static void Install(std::shared_ptr<AnalyticsBackend> b) {
        AnalyticsClient::Instance().SetBackend(b);
        SocialClient::Instance().SetBackend(b);
    }
    // Game time advanced frame by frame at a frame time a float holds exactly.
    static void RunFor(double seconds) {
        // 44.5 s is 1424 frames and sums to exactly 44.5, so the rounding test gets true halves. A
        // span that is no multiple of 1/32 s is cut down to whole frames.
        for (int f = 0; f < static_cast<int>(seconds / 0.03125); ++f) Time::time += 0.03125;
    }
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(AnalyticsHelperTest, AStartReportsTheCountersToBothServicesAnalyticsFirst) {
    SLS::Data().Level.Value(7);
    SLS::Data().LevelsPassed.Value(12);
    log::Capture capture;
    AnalyticsHelper::LevelStart();
    EXPECT_EQ(capture.Count(log::Level::Info, "Start: 7"), 1);
    // The analytics buffer is sent before the social event (the social client may flush too).
    ASSERT_GE(recorder->order.size(), 3u);
    // The size check above keeps begin() + 3 inside the list.
    EXPECT_EQ(std::vector<std::string>(recorder->order.begin(), recorder->order.begin() + 3),
              (std::vector<std::string>{"analytics:level_start", "flush", "social:LevelStarted"}));
    ASSERT_EQ(recorder->events.size(), 2u);
    for (const AnalyticsEvent& e : recorder->events) {
        ASSERT_EQ(e.parameters.size(), 2u);
        EXPECT_EQ(e.parameters[0].name, "level_number");
        EXPECT_EQ(std::get<std::int32_t>(e.parameters[0].value), 7);
        EXPECT_EQ(e.parameters[1].name, "level_count");
        EXPECT_EQ(std::get<std::int32_t>(e.parameters[1].value), 12);
    }
    // The social event also carries the level number as its own value; the analytics event leaves
    // that empty.
    EXPECT_FALSE(recorder->events[0].value);
    EXPECT_EQ(recorder->events[1].value, 7.0);
}

TEST_F(AnalyticsHelperTest, TheFinishRoundsThePlayTimeHalvesToEven) {
    struct Case {
        double seconds;
        FinishResult result;
        int progress, expectedTime;
        const char* line;
    };
    // 44.5 goes down to 44 and 45.5 up to 46, each to its even neighbour. Rounding halves up would
    // give 45 for the first.
    const Case cases[] = {
        {44.5, FinishResult::Lose, 62, 44, "End: level_n(3) level_c(5) Lose t(44) 62%"},
        {45.5, FinishResult::Win, 100, 46, "End: level_n(3) level_c(5) Win t(46) 100%"},
        {0.0, FinishResult::Win, 100, 0, "End: level_n(3) level_c(5) Win t(0) 100%"},
    };
    SLS::Data().Level.Value(3);
    SLS::Data().LevelsPassed.Value(5);
    // Moves the clock away from zero first. A finish that reported absolute time would read 54
    // instead of 44 in the first case.
    RunFor(10.0);
    for (const Case& c : cases) {
        AnalyticsHelper::LevelStart();
        RunFor(c.seconds);
        // Drops the two start events, so the finish pair sits at indexes 0 and 1.
        recorder->events.clear();
        log::Capture capture;
        AnalyticsHelper::LevelEnd(c.result, c.progress);
        EXPECT_EQ(capture.Count(log::Level::Info, c.line), 1) << c.line;
        ASSERT_EQ(recorder->events.size(), 2u);
        EXPECT_EQ(recorder->events[0].name, "level_finish");
        EXPECT_EQ(recorder->events[1].name, "LevelCompleted");
        const AnalyticsParameters& p = recorder->events[1].parameters;
        ASSERT_EQ(p.size(), 5u);
        const char* names[] = {"level_number", "level_count", "result", "time", "progress"};
        // Names are matched by position, so the order of the parameters is checked too.
        for (int i = 0; i < 5; ++i) EXPECT_EQ(p[i].name, names[i]);
        EXPECT_EQ(std::get<std::string>(p[2].value),
                  c.result == FinishResult::Win ? "Win" : "Lose");
        EXPECT_EQ(std::get<std::int32_t>(p[3].value), c.expectedTime) << c.seconds;
        EXPECT_EQ(std::get<std::int32_t>(p[4].value), c.progress);
    }
}

TEST_F(AnalyticsHelperTest, AFinishWithoutAStartMeasuresFromTheGameStart) {
    RunFor(3.0);
    // LevelTime is still the 0 set by the fixture, so the span is the full 3 s.
    AnalyticsHelper::LevelEnd(FinishResult::Lose, 0);
    ASSERT_EQ(recorder->events.size(), 2u);
    EXPECT_EQ(std::get<std::int32_t>(recorder->events[0].parameters[3].value), 3);
}

// The lines of a run's analytics file: the activation, then one level start on each service.
TEST_F(AnalyticsHelperTest, TheJsonLinesFileHoldsTheActivationAndTheStart) {
    // The process id keeps test runs going on at the same time out of each other's file.
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("sd-analytics-" + std::to_string(getpid()) + ".jsonl");
    std::filesystem::remove(file);
    Install(std::make_shared<JsonLinesBackend>(file));
    AnalyticsHelper::Init();
    AnalyticsHelper::LevelStart();
    Install(nullptr);  // closes the file

    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    // Removed before the first check, so a failing assertion does not leave the file behind.
    std::filesystem::remove(file);
    // Only the shape of the time stamp is matched, as its value differs from run to run.
    const std::string stamp = R"(\{"time":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z",)";
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(std::regex_match(
        lines[0], std::regex(stamp + R"("service":"social","event":"app_activated".*)")))
        << lines[0];
    EXPECT_TRUE(std::regex_match(
        lines[1],
        std::regex(
            stamp +
            R"("service":"analytics","event":"level_start","parameters":\{"level_number":0,"level_count":0\}\})")))
        << lines[1];
    EXPECT_TRUE(std::regex_match(
        lines[2],
        std::regex(
            stamp +
            R"("service":"social","event":"LevelStarted","value":0\.0,"parameters":\{"level_number":0,"level_count":0\}\})")))
        << lines[2];
}

}  // namespace
}  // namespace sd::flow
