#include "platform/analytics/HttpBackend.h"

#include "analytics/LoopbackCollector.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace sd {
namespace {

using test::LoopbackCollector;

class HttpBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Loopback only: a proxy from the environment must not take these posts elsewhere.
        for (const char* var :
             {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
            unsetenv(var);
        }
        dir_ = std::filesystem::path(SD_BINARY_DIR) / "test-data" / "analytics" /
               (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                std::to_string(getpid()));  // parallel runs of one test keep apart
        // Process ids are reused, so a killed run may have left a folder of this very name; its
        // old queue lines would otherwise be sent as if they belonged to this test.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        // Picked once per test and kept, so a backend can be created against the port before
        // anything listens there, and a second backend in the same test posts to the same address.
        port_ = LoopbackCollector::ReservePort();
    }

    // Uses the error-code overload, so a folder that cannot be removed does not throw and fail a
    // test that has passed.
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // The URL and the API key both contain the word "secret", which the outage test searches the
    // log for. With a batch size of 2, five events need at least three posts (2 + 2 + 1), and
    // retry delays of 20 to 100 ms leave room for many retries within WaitFor's default 8 seconds.
    HttpBackendSettings Settings() const {
        HttpBackendSettings s;
        s.collectorUrl = "http://127.0.0.1:" + std::to_string(port_) + "/collect?key=secret-in-url";
        s.apiKey = "secret-api-key";
        s.queuePath = dir_ / "analytics-queue.jsonl";
        s.batchSize = 2;
        s.timeoutSeconds = 2;
        s.retryMinSeconds = 0.02;
        s.retryMaxSeconds = 0.1;
        return s;
    }

    // A missing file gives an empty list, the same as an empty file, so callers need not care
    // which of the two a drained queue leaves behind.
    std::vector<std::string> QueueFile() const {
        std::vector<std::string> lines;
        std::ifstream in(dir_ / "analytics-queue.jsonl");
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // The range is half open: Report(client, 0, 5) logs levels 0 to 4, then flushes once. The
    // level number is what lets a test recognise each event later.
    static void Report(AnalyticsClient& client, int from, int to) {
        for (int i = from; i < to; ++i) client.LogEvent("level_start", {{"level_number", i}});
        client.Flush();
    }

    static std::vector<int> Levels(const std::vector<std::string>& lines) {
        std::vector<int> levels;
        for (const std::string& line : lines) {
            // A line read while the sender is still appending it counts as -1.
            auto event = nlohmann::json::parse(line, nullptr, false);
            // The order of the checks matters: indexing a discarded value would throw. A whole
            // object that lacks the number also ends as -1, because operator[] on a non-const
            // object adds a null for a missing key.
            bool whole = !event.is_discarded() && event["parameters"]["level_number"].is_number();
            levels.push_back(whole ? event["parameters"]["level_number"].get<int>() : -1);
        }
        return levels;
    }

    std::filesystem::path dir_;
    int port_ = 0;
};

struct Outage {
    const char* name;
    bool listening;  // false: connection refused; true: the collector answers 503 first
};

TEST_F(HttpBackendTest, LinesWaitOutAnOutageAndArriveOnceEachInOrder) {
    for (Outage outage : {Outage{"refused", false}, Outage{"503", true}}) {
        SCOPED_TRACE(outage.name);
        std::filesystem::remove(dir_ / "analytics-queue.jsonl");
        // A new capture for each pass, so the 503 pass cannot be satisfied by a warning from the
        // refused pass.
        log::Capture cap;
        LoopbackCollector collector;
        if (outage.listening) {
            // Set before Start, so that even the first post meets the failure. Two posts get 503
            // and the third is accepted.
            collector.FailNext(2, 503);
            ASSERT_TRUE(collector.Start(port_));
        }
        auto backend = HttpBackend::Create(Settings());
        ASSERT_TRUE(backend);
        AnalyticsClient client(backend);
        Report(client, 0, 5);

        ASSERT_TRUE(
            LoopbackCollector::WaitFor([&] { return backend->GetStatus().failedPosts >= 1; }));
        EXPECT_GE(cap.Count(log::Level::Warning, "Analytics: collector http://127.0.0.1"), 1);
        if (!outage.listening) {
            // The sender may post a first batch before the rest arrive; all five end up
            // waiting on disk.
            EXPECT_TRUE(LoopbackCollector::WaitFor([&] {
                return Levels(QueueFile()) == std::vector<int>{0, 1, 2, 3, 4};
            }));
            // Listening on the port the backend has been trying all along ends the outage; no new
            // event is logged to prompt the sender.
            ASSERT_TRUE(collector.Start(port_));
        }
        ASSERT_TRUE(
            LoopbackCollector::WaitFor([&] { return backend->GetStatus().queuedLines == 0; }));
        // Comparing the whole list catches a lost, repeated or reordered line alike. No wait is
        // needed, because the collector stores the lines before it answers 200.
        EXPECT_EQ(Levels(collector.Lines()), (std::vector<int>{0, 1, 2, 3, 4}));
        EXPECT_EQ(backend->GetStatus().sentLines, 5u);
        EXPECT_TRUE(QueueFile().empty());
        // The key never reaches the log, neither as a header nor inside the URL.
        EXPECT_FALSE(cap.Contains("secret"));
    }
}

TEST_F(HttpBackendTest, FullQueueDropsTheOldestAndTheRestSurviveARestart) {
    HttpBackendSettings settings = Settings();
    // Nothing listens during the first half, so no line can leave: of events 0 to 4 the queue
    // keeps 2, 3 and 4, and 5 - 3 = 2 are dropped.
    settings.maxQueuedLines = 3;
    {
        log::Capture cap;
        auto backend = HttpBackend::Create(settings);
        ASSERT_TRUE(backend);
        AnalyticsClient client(backend);
        Report(client, 0, 5);
        EXPECT_TRUE(LoopbackCollector::WaitFor([&] {
            return Levels(QueueFile()) == std::vector<int>{2, 3, 4};
        }));
        EXPECT_EQ(backend->GetStatus().droppedLines, 2u);
        // One line per drop; the sender may take the five events in one go or in several.
        EXPECT_GE(
            cap.Count(log::Level::Warning, "Analytics: queue is full (3 events); dropped the"), 1);
    }
    // Next run: the collector is up and what waited on disk goes out without a new event.
    LoopbackCollector collector;
    ASSERT_TRUE(collector.Start(port_));
    // The earlier backend was destroyed with its block. This one gets the same settings and so the
    // same queue file, which stands for a restart of the program.
    auto backend = HttpBackend::Create(settings);
    ASSERT_TRUE(backend);
    // Waits for at least three, not exactly three, so that a line sent twice shows up in the
    // comparison below instead of as a timeout.
    ASSERT_TRUE(LoopbackCollector::WaitFor([&] { return collector.Lines().size() >= 3; }));
    // A separate wait, since the collector has the lines before the sender has read the answer and
    // can clear the file.
    ASSERT_TRUE(LoopbackCollector::WaitFor([&] { return QueueFile().empty(); }));
    EXPECT_EQ(Levels(collector.Lines()), (std::vector<int>{2, 3, 4}));
}

TEST_F(HttpBackendTest, AHangingCollectorHoldsUpNeitherReportsNorShutdown) {
    HttpBackendSettings settings = Settings();
    // Far longer than WaitFor's 8 seconds and the collector's 20 second lifetime, so the post
    // cannot end through its own timeout while the test looks at it.
    settings.timeoutSeconds = 60;
    LoopbackCollector collector;
    collector.SetHold(true);
    ASSERT_TRUE(collector.Start(port_));
    {
        // The collector lives outside this block and still holds the connection when the backend
        // is destroyed, so the destructor runs with a post open.
        auto backend = HttpBackend::Create(settings);
        AnalyticsClient client(backend);
        Report(client, 0, 2);
        ASSERT_TRUE(LoopbackCollector::WaitFor([&] { return collector.Requests() == 1; }));
        // The post is provably still open (the collector has not answered), yet reporting
        // goes on.
        Report(client, 2, 6);
        EXPECT_EQ(collector.Requests(), 1);
        EXPECT_EQ(backend->GetStatus().sentLines, 0u);
    }
    // Shutting down abandoned the post: nothing counts as sent, everything waits on disk.
    EXPECT_EQ(Levels(QueueFile()), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(collector.Lines().empty());
}

TEST(HttpBackendSettings, ReadFromTheSettingsFileAndValidated) {
    std::string error;
    auto ok = HttpBackendSettings::FromJson(
        nlohmann::json::parse(R"({"collector_url": "https://collector.example/v1/events",
                                 "batch_size": 20, "timeout_seconds": 3.5})"),
        "/data", &error);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(ok->batchSize, 20);
    EXPECT_EQ(ok->timeoutSeconds, 3.5);
    EXPECT_EQ(ok->queuePath, std::filesystem::path("/data/analytics-queue.jsonl"));
    EXPECT_TRUE(ok->apiKey.empty());

    // Each text is paired with a fragment its error must contain. The string "20" fails on its
    // type and is reported by the key, batch_size; the number 0 has the right type, fails on its
    // range and is reported in words, batch size.
    const std::vector<std::pair<const char*, const char*>> bad = {
        {R"({})", "collector_url"},
        {R"({"collector_url": "ftp://collector.example"})", "http"},
        {R"({"collector_url": "http://c", "batch_size": "20"})", "batch_size"},
        {R"({"collector_url": "http://c", "batch_size": 0})", "batch size"},
        {R"({"collector_url": "http://c", "retry_min_seconds": -1})", "positive"},
        {R"([1, 2])", "not an object"},
    };
    for (const auto& [text, reason] : bad) {
        SCOPED_TRACE(text);
        // Without this, the message of the previous case could satisfy the search below.
        error.clear();
        EXPECT_FALSE(HttpBackendSettings::FromJson(nlohmann::json::parse(text), "/data", &error));
        EXPECT_NE(error.find(reason), std::string::npos) << error;
    }
    log::Capture cap;
    // Default settings name no collector. Create has to refuse them itself, since settings built
    // in code never pass through FromJson.
    EXPECT_EQ(HttpBackend::Create(HttpBackendSettings{}), nullptr);
    EXPECT_EQ(cap.Count(log::Level::Error, "collector settings rejected"), 1);
}

}  // namespace
}  // namespace sd
