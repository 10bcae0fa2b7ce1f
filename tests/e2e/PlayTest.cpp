// --play on a new install: the hub, then straight into the tutorial level, reported once per
// run to both analytics services.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "e2e/GameRun.h"

namespace sd::e2e {
namespace {

using Json = nlohmann::json;

// The lines of the analytics record without their times, which differ between runs.
std::vector<Json> Events(const FreshDir& dir) {
    std::vector<Json> out;
    for (const std::string& line : Lines(ReadAll(dir.path() / "analytics.jsonl"))) {
        Json j = Json::parse(line, nullptr, false);
        EXPECT_TRUE(j.is_object() && j.contains("time")) << line;
        if (j.is_object())
            j.erase("time");
        out.push_back(j);
    }
    return out;
}

TEST(PlayTest, AFreshInstallPlaysTheTutorialLevelAndReportsItsStartOnce) {
    FreshDir dir("play");
    GameRun r = RunGame(Headless(dir, 900) + " --play");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string log = ReadAll(dir.path() / "saberduel.log");
    EXPECT_NE(log.find("Scene 'TutorLevel' loaded"), std::string::npos) << log;
    EXPECT_NE(log.find("Start: 0"), std::string::npos) << log;

    const std::vector<Json> oneRun = {
        Json::parse(R"({"service":"social","event":"app_activated","parameters":{}})"),
        Json::parse(R"({"service":"analytics","event":"level_start",
                        "parameters":{"level_number":0,"level_count":0}})"),
        Json::parse(R"({"service":"social","event":"LevelStarted","value":0.0,
                        "parameters":{"level_number":0,"level_count":0}})"),
    };
    EXPECT_EQ(Events(dir), oneRun);
    const std::string first = ReadAll(dir.path() / "analytics.jsonl");
    EXPECT_NE(first.find(R"("value":0.0,)"), std::string::npos) << first;

    // The tutorial is not done, so the next run plays it again and appends the same three.
    r = RunGame(Headless(dir, 900) + " --play");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::vector<Json> twoRuns = oneRun;
    twoRuns.insert(twoRuns.end(), oneRun.begin(), oneRun.end());
    EXPECT_EQ(Events(dir), twoRuns);
    EXPECT_EQ(ReadAll(dir.path() / "analytics.jsonl").rfind(first, 0), 0u);
}

TEST(PlayTest, WithoutPlayTheRunStaysInTheHub) {
    FreshDir dir("hub");
    GameRun r = RunGame(Headless(dir, 300));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string log = ReadAll(dir.path() / "saberduel.log");
    EXPECT_NE(log.find("Scene 'HUB' loaded"), std::string::npos) << log;
    EXPECT_EQ(log.find("Start: "), std::string::npos) << log;
    EXPECT_EQ(Events(dir).size(), 1u);  // the activation only
}

}  // namespace
}  // namespace sd::e2e
