/*
 * Tests the backend that appends analytics events to a file, one JSON object a line, together with
 * the two clients that write through it. AnalyticsClient and SocialClient can share one backend,
 * and their events then land in one file in call order. The tests read that file back and check
 * its key order, value types and behaviour across runs, including a last line left incomplete and
 * a path that cannot be opened. The last test covers clients that have no backend at all.
 */
#include "platform/analytics/AnalyticsClient.h"
#include "platform/analytics/JsonLinesBackend.h"
#include "platform/analytics/SocialClient.h"

#include "platform/core/Log.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <regex>

#include <unistd.h>

namespace sd {
namespace {

// A fresh folder of the test's own, removed when the test ends.
struct FreshDir {
    std::filesystem::path path;
    explicit FreshDir(const std::string& name)
        : path(std::filesystem::path(SD_BINARY_DIR) / "test-data" / "analytics" /
               (name + "-" + std::to_string(getpid()))) {  // parallel runs keep apart
        // Process ids get reused, so a folder left by an earlier run may carry the same name.
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    // Uses the error code form because an exception leaving a destructor would end the whole test
    // program.
    ~FreshDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// Parsing is strict: a line that is not complete JSON throws and fails the calling test. The
// ordered JSON type keeps keys as they stand in the file, whereas the default type would sort them
// and hide a wrong order.
std::vector<nlohmann::ordered_json> ReadLines(const std::filesystem::path& path) {
    std::vector<nlohmann::ordered_json> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(nlohmann::ordered_json::parse(line));
    }
    return lines;
}

std::vector<std::string> Keys(const nlohmann::ordered_json& object) {
    std::vector<std::string> keys;
    for (const auto& item : object.items()) keys.push_back(item.key());
    return keys;
}

// One level played as the game reports it: both services, in call order, into one file.
TEST(JsonLinesBackend, FileHoldsBothServicesEventsInCallOrder) {
    // Declared first and so destroyed last, after the backend and the clients that use the file.
    FreshDir dir("order");
    auto path = dir.path / JsonLinesBackend::kFileName;
    auto backend = std::make_shared<JsonLinesBackend>(path);
    AnalyticsClient analytics(backend);
    SocialClient social(backend);

    EXPECT_FALSE(social.IsInitialized());
    int callbacks = 0;
    // The callback runs before Init returns, as the count checked right after shows. The
    // activation it reports therefore becomes the first line of the file.
    social.Init([&] {
        ++callbacks;
        social.ActivateApp();
    });
    EXPECT_TRUE(social.IsInitialized());
    EXPECT_EQ(callbacks, 1);

    AnalyticsParameters start = {{"level_number", 7}, {"level_count", 11}};
    analytics.LogEvent("level_start", start);
    analytics.Flush();
    social.LogAppEvent("LevelStarted", 7.0, start);
    AnalyticsParameters finish = {{"level_number", 7},
                                  {"level_count", 12},
                                  {"result", std::string("Win")},
                                  {"time", 45},
                                  {"progress", 100}};
    analytics.LogEvent("level_finish", finish);
    analytics.Flush();
    social.LogAppEvent("LevelCompleted", 7.0, finish);

    // Read while the backend is still alive, and no Flush follows the last social event, so a line
    // must reach the file without waiting for the backend to close.
    auto lines = ReadLines(path);
    ASSERT_EQ(lines.size(), 5u);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"social", "app_activated"},
        {"analytics", "level_start"},
        {"social", "LevelStarted"},
        {"analytics", "level_finish"},
        {"social", "LevelCompleted"}};
    // The pattern has to match the whole text: exactly three digits of milliseconds, then Z for
    // UTC.
    const std::regex iso(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i]["service"], expected[i].first);
        EXPECT_EQ(lines[i]["event"], expected[i].second);
        EXPECT_TRUE(std::regex_match(lines[i]["time"].get<std::string>(), iso));
        // A value is expected at indexes 2 and 4, the social events logged with a number. The
        // activation at index 0 is social too but has none, hence the test on i.
        EXPECT_EQ(lines[i].contains("value"), expected[i].first == "social" && i > 0);
    }
    EXPECT_EQ(Keys(lines[1]), (std::vector<std::string>{"time", "service", "event", "parameters"}));
    EXPECT_EQ(Keys(lines[2]),
              (std::vector<std::string>{"time", "service", "event", "value", "parameters"}));
    EXPECT_EQ(lines[2]["value"], 7.0);
    // Parameter order and types as given: whole numbers stay whole, the result stays text.
    EXPECT_EQ(
        Keys(lines[3]["parameters"]),
        (std::vector<std::string>{"level_number", "level_count", "result", "time", "progress"}));
    // Guards against 45 being written as 45.0, which would read back as a floating-point number.
    EXPECT_TRUE(lines[3]["parameters"]["time"].is_number_integer());
    EXPECT_EQ(lines[3]["parameters"]["result"], "Win");
    EXPECT_EQ(lines[4]["parameters"], lines[3]["parameters"]);

    // Init again: already initialised, the callback runs at once.
    social.Init([&] { ++callbacks; });
    // One more than before: the new callback ran and the first one was not run again.
    EXPECT_EQ(callbacks, 2);
}

TEST(JsonLinesBackend, AppendsAcrossRunsAndSurvivesAnUnwritableFile) {
    FreshDir dir("append");
    auto path = dir.path / JsonLinesBackend::kFileName;
    for (int run = 0; run < 2; ++run) {
        // The client is destroyed at the end of each pass, so the second pass opens a file that
        // already holds a line, as a new run of the game would.
        AnalyticsClient analytics(std::make_shared<JsonLinesBackend>(path));
        analytics.LogEvent("level_start", {{"level_number", run}});
    }
    auto lines = ReadLines(path);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]["parameters"]["level_number"], 1);

    log::Capture cap;
    AnalyticsClient broken(std::make_shared<JsonLinesBackend>(dir.path));  // a folder, not a file
    broken.LogEvent("level_start");
    broken.LogEvent("level_finish");
    broken.Flush();
    // Two events and a Flush give two warnings in total, and no error: an unwritable file costs
    // the events but does not disturb the caller.
    EXPECT_EQ(cap.Count(log::Level::Warning, "Analytics: cannot open"), 2);
    EXPECT_EQ(cap.CountLevel(log::Level::Error), 0);
}

// A run killed mid-append leaves a line without its line feed; the next run cuts it off
// rather than gluing its first record onto it.
TEST(JsonLinesBackend, ATornLastLineIsCutOffAtOpen) {
    FreshDir dir("torn");
    auto path = dir.path / JsonLinesBackend::kFileName;
    const std::string whole = R"({"service":"analytics","event":"level_start"})"
                              "\n";
    // Ends inside a string and without a line feed, as a write cut short would.
    const std::string torn = R"({"service":"analytics","event":"level_fin)";
    // Binary mode keeps the line feed a single byte on every platform. The temporary stream closes
    // at the end of the statement, before the backend opens the file.
    std::ofstream(path, std::ios::binary) << whole << torn;

    log::Capture cap;
    {
        AnalyticsClient analytics(std::make_shared<JsonLinesBackend>(path));
        analytics.LogEvent("level_finish", {{"level_number", 1}});
    }
    auto lines = ReadLines(path);  // every line parses
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]["event"], "level_finish");
    // The count equals the length of the torn part alone, so the whole line before it was not
    // touched.
    EXPECT_EQ(cap.Count(log::Level::Warning, std::to_string(torn.size()) + " bytes dropped"), 1);

    // A whole file is left as it is, without a word; a file of one torn line is emptied.
    cap.Clear();
    {
        AnalyticsClient analytics(std::make_shared<JsonLinesBackend>(path));
        analytics.LogEvent("level_start");
    }
    // The two lines from before and the new one.
    EXPECT_EQ(ReadLines(path).size(), 3u);
    EXPECT_EQ(cap.CountLevel(log::Level::Warning), 0);
    // Now the file has no line feed at all, so the cut has to go back to its very start.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << torn;
    {
        AnalyticsClient analytics(std::make_shared<JsonLinesBackend>(path));
        analytics.LogEvent("level_start");
    }
    // The new event alone remains; had the torn text stayed, the strict parse would throw.
    EXPECT_EQ(ReadLines(path).size(), 1u);
}

// A client built without a backend accepts the same calls and logs nothing, so callers need no
// check of their own. The social client has not been initialised here either. The final line
// checks that Instance returns the same object on repeated calls.
TEST(AnalyticsClient, WithoutBackendEventsAreDroppedQuietly) {
    log::Capture cap;
    AnalyticsClient analytics;
    SocialClient social;
    analytics.LogEvent("level_start", {{"level_number", 1}});
    analytics.Flush();
    social.LogAppEvent("LevelStarted", 1.0);
    EXPECT_EQ(cap.Lines().size(), 0u);
    EXPECT_EQ(&AnalyticsClient::Instance(), &AnalyticsClient::Instance());
}

}  // namespace
}  // namespace sd
