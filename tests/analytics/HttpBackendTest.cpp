/*
 * Tests the HTTP analytics backend against a collector on the loopback address, with a queue
 * folder on disk between the two. Events go in through AnalyticsClient, wait as lines in batch
 * files and leave as posts; the tests compare what the disk holds, what the collector stored and
 * what the status counters say. Outages, a full queue, a hanging collector, an unwritable folder
 * and bad settings are covered. The level number in an event serves as its sequence number, so
 * order, loss and repeats show up in a plain list of integers.
 */
#include "platform/analytics/HttpBackend.h"

#include "analytics/LoopbackCollector.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace sd {
namespace {

using test::LoopbackCollector;

// Gives a test its own folder and a reserved port. Nothing listens on that port until the test
// starts a collector, so posts made before then are refused.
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
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        port_ = LoopbackCollector::ReservePort();
    }

    void TearDown() override {
        // With the error code, a failed removal does not throw out of the teardown.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // Batches of two and retry waits of 0.02 to 0.1 seconds let a test pass through several failed
    // posts quickly. The URL and the API key share one marker word, so a single search of the log
    // finds a leak of either.
    HttpBackendSettings Settings() const {
        HttpBackendSettings s;
        s.collectorUrl = "http://127.0.0.1:" + std::to_string(port_) + "/collect?key=secret-in-url";
        s.apiKey = "secret-api-key";
        s.queueDir = dir_ / "analytics-queue";
        s.batchSize = 2;
        s.timeoutSeconds = 2;
        s.retryMinSeconds = 0.02;
        s.retryMaxSeconds = 0.1;
        return s;
    }

    // Every line waiting on disk, oldest first: the sealed batches, then the open one.
    std::vector<std::string> QueueLines() const {
        std::vector<std::filesystem::path> files;
        // A queue folder that does not exist yet sets the error code and gives an empty iteration
        // instead of an exception.
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(dir_ / "analytics-queue", ec)) {
            if (e.path().filename().string().rfind("batch-", 0) == 0)
                files.push_back(e.path());
        }
        // Directory iteration has no defined order. Sorting by path gives oldest first as long as
        // batch names sort in the order they were made.
        std::sort(files.begin(), files.end());
        // Added after the sort because the open file holds the newest lines. If it is missing, the
        // stream fails to open and contributes no lines.
        files.push_back(dir_ / "analytics-queue" / "open.jsonl");
        std::vector<std::string> lines;
        for (const auto& f : files) {
            std::ifstream in(f);
            for (std::string line; std::getline(in, line);) lines.push_back(line);
        }
        return lines;
    }

    // Waits for `ok` while the game's frames go on.
    template <typename F>
    static bool Until(HttpBackend& backend, F ok) {
        // Update runs before each check, on the test's own thread, so a condition that depends on
        // it can come true while waiting.
        return LoopbackCollector::WaitFor([&] {
            backend.Update();
            return ok();
        });
    }

    // The range is half open: Report(client, 0, 5) logs levels 0 to 4, then flushes once.
    static void Report(AnalyticsClient& client, int from, int to) {
        for (int i = from; i < to; ++i) client.LogEvent("level_start", {{"level_number", i}});
        client.Flush();
    }

    // Keeps one entry per line, so a broken line cannot vanish from a comparison: with the second
    // of three lines cut off, the result is {0, -1, 2}.
    static std::vector<int> Levels(const std::vector<std::string>& lines) {
        std::vector<int> levels;
        for (const std::string& line : lines) {
            // A line read while the sender is still appending it counts as -1.
            auto event = nlohmann::json::parse(line, nullptr, false);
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
        // Both rounds use the same folder, so the queue of the first must not leak into the
        // second.
        std::filesystem::remove_all(dir_ / "analytics-queue");
        log::Capture cap;
        LoopbackCollector collector;
        if (outage.listening) {
            // Set before the collector starts, so that the very first post already meets a 503.
            collector.FailNext(2, 503);
            ASSERT_TRUE(collector.Start(port_));
        }
        auto backend = HttpBackend::Create(Settings()).value();
        ASSERT_TRUE(backend);
        AnalyticsClient client(backend);
        Report(client, 0, 5);

        // Seeing a failed post first proves that the outage was really met; otherwise the test
        // could pass without a retry.
        ASSERT_TRUE(Until(*backend, [&] { return backend->GetStatus().failedPosts >= 1; }));
        EXPECT_GE(cap.Count(log::Level::Warning, "Analytics: collector http://127.0.0.1"), 1);
        if (!outage.listening) {
            // The sender may post a first batch before the rest arrive; all five end up
            // waiting on disk.
            EXPECT_TRUE(Until(*backend, [&] {
                return Levels(QueueLines()) == std::vector<int>{0, 1, 2, 3, 4};
            }));
            ASSERT_TRUE(collector.Start(port_));
        }
        ASSERT_TRUE(Until(*backend, [&] { return backend->GetStatus().queuedLines == 0; }));
        EXPECT_EQ(Levels(collector.Lines()), (std::vector<int>{0, 1, 2, 3, 4}));
        // Counts lines delivered, not attempts: the posts that failed add nothing to the five.
        EXPECT_EQ(backend->GetStatus().sentLines, 5u);
        EXPECT_TRUE(QueueLines().empty());
        // Each batch went out under its own id.
        const auto batches = collector.Batches();
        // Five lines at two a batch make three batches, for example 0 and 1, 2 and 3, then 4.
        ASSERT_EQ(batches.size(), 3u);
        EXPECT_FALSE(batches[0].id.empty());
        EXPECT_NE(batches[0].id, batches[1].id);
        // The key never reaches the log, neither as a header nor inside the URL.
        EXPECT_FALSE(cap.Contains("secret"));
    }
}

TEST_F(HttpBackendTest, OverItsCapTheQueueDropsTheOldestAndTheRestSurviveARestart) {
    HttpBackendSettings settings = Settings();
    settings.batchSize = 1;
    settings.retryMinSeconds = 60;  // no second try while the test fills the queue
    settings.retryMaxSeconds = 60;
    AnalyticsEvent sample{.time = {},
                          .service = "analytics",
                          .name = "level_start",
                          .value = std::nullopt,
                          .parameters = {{"level_number", 0}}};
    // Room for exactly three lines, the added one being the line feed. The levels used are single
    // digits, like the sample's, so they do not change the line length.
    settings.maxQueueBytes = 3 * static_cast<std::int64_t>(sample.ToJsonLine().size() + 1);
    {
        log::Capture cap;
        auto backend = HttpBackend::Create(settings).value();
        ASSERT_TRUE(backend);
        AnalyticsClient client(backend);
        Report(client, 0, 1);
        // After this failure the sender sits out its 60 seconds, so the lines reported next pile
        // up on disk undisturbed.
        ASSERT_TRUE(Until(*backend, [&] { return backend->GetStatus().failedPosts == 1; }));
        Report(client, 1, 5);
        // Levels 0, 1 and 2 fill the queue; 3 pushes out 0 and 4 pushes out 1. That makes two
        // dropped lines and two warnings of one line each.
        EXPECT_EQ(Levels(QueueLines()), (std::vector<int>{2, 3, 4}));
        EXPECT_EQ(backend->GetStatus().droppedLines, 2u);
        EXPECT_EQ(cap.Count(log::Level::Warning, "over its cap of " +
                                                     std::to_string(settings.maxQueueBytes) +
                                                     " bytes on disk; dropped the 1 oldest"),
                  2);
    }
    // Next run: the collector is up and what waited on disk goes out without a new event.
    LoopbackCollector collector;
    // Started before the backend: a first post that was refused would put off the next try by 60
    // seconds.
    ASSERT_TRUE(collector.Start(port_));
    auto backend = HttpBackend::Create(settings).value();
    ASSERT_TRUE(backend);
    ASSERT_TRUE(Until(*backend, [&] { return QueueLines().empty(); }));
    EXPECT_EQ(Levels(collector.Lines()), (std::vector<int>{2, 3, 4}));
}

TEST_F(HttpBackendTest, AHangingCollectorHoldsUpNeitherReportsNorShutdown) {
    HttpBackendSettings settings = Settings();
    // Long enough that the held post does not end by its own timeout, so leaving the block below
    // has to abandon it.
    settings.timeoutSeconds = 60;
    LoopbackCollector collector;
    collector.SetHold(true);
    ASSERT_TRUE(collector.Start(port_));
    {
        auto backend = HttpBackend::Create(settings).value();
        AnalyticsClient client(backend);
        Report(client, 0, 2);
        ASSERT_TRUE(Until(*backend, [&] { return collector.Requests() == 1; }));
        // The post is provably still open (the collector has not answered), yet reporting
        // goes on.
        Report(client, 2, 6);
        // Still one request although more batches are ready: the next post waits for the answer to
        // the current one, which keeps the order.
        EXPECT_EQ(collector.Requests(), 1);
        EXPECT_EQ(backend->GetStatus().sentLines, 0u);
    }
    // Shutting down abandoned the post: nothing counts as sent, everything waits on disk.
    EXPECT_EQ(Levels(QueueLines()), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // A request that was held and never answered does not count as stored at the collector either.
    EXPECT_TRUE(collector.Lines().empty());
}

TEST_F(HttpBackendTest, AQueueThatCannotBeWrittenCostsOneWarningUntilItCanAgain) {
    // A plain file of that name keeps the queue folder from being created. The temporary stream
    // closes at the end of the statement.
    std::ofstream(dir_ / "analytics-queue") << "a file where the queue folder goes";
    log::Capture cap;
    auto backend = HttpBackend::Create(Settings()).value();
    ASSERT_TRUE(backend);
    AnalyticsClient client(backend);
    Report(client, 0, 3);
    // Checked without waiting, so the loss must be counted by the time Report returns. Three lost
    // lines share one warning.
    EXPECT_EQ(backend->GetStatus().droppedLines, 3u);
    EXPECT_EQ(cap.Count(log::Level::Warning, "cannot write the queue"), 1);

    std::filesystem::remove(dir_ / "analytics-queue");
    client.LogEvent("level_start", {{"level_number", 3}});
    // The same backend recovers once the path is free. There is no Flush and no wait here:
    // LogEvent itself must have put the line on disk.
    EXPECT_EQ(Levels(QueueLines()), (std::vector<int>{3}));
    EXPECT_EQ(backend->GetStatus().queuedLines, 1u);
}

TEST(HttpBackendSettings, ReadFromTheSettingsFileAndValidated) {
    auto ok = HttpBackendSettings::FromJson(
        nlohmann::json::parse(R"({"collector_url": "https://collector.example/v1/events",
                                 "batch_size": 20, "timeout_seconds": 3.5})"),
        "/data");
    ASSERT_TRUE(ok) << ok.error();
    EXPECT_EQ(ok->batchSize, 20);
    EXPECT_EQ(ok->timeoutSeconds, 3.5);
    // The queue folder is placed under the base folder passed as the second argument.
    EXPECT_EQ(ok->queueDir, std::filesystem::path("/data/analytics-queue"));
    EXPECT_TRUE(ok->apiKey.empty());

    // Pairs a settings text with a fragment its error must contain. A value of the wrong kind,
    // such as the text "20", is reported under its JSON key, while a batch size of 0 is reported
    // in words.
    const std::vector<std::pair<const char*, const char*>> bad = {
        {R"({})", "collector_url"},
        {R"({"collector_url": "ftp://collector.example"})", "http"},
        {R"({"collector_url": "http://c", "batch_size": "20"})", "batch_size"},
        {R"({"collector_url": "http://c", "batch_size": 0})", "batch size"},
        {R"({"collector_url": "http://c", "max_queue_bytes": 0})", "queue cap"},
        {R"({"collector_url": "http://c", "batch_size": 1e10})", "batch_size"},
        {R"({"collector_url": "http://c", "retry_min_seconds": -1})", "positive"},
        {R"([1, 2])", "not an object"},
    };
    for (const auto& [text, reason] : bad) {
        SCOPED_TRACE(text);
        // The texts are all valid JSON, since this parse would throw otherwise; the refusal has to
        // come from FromJson.
        auto read = HttpBackendSettings::FromJson(nlohmann::json::parse(text), "/data");
        EXPECT_FALSE(read);
        EXPECT_NE(read.error().find(reason), std::string::npos) << read.error();
    }
    log::Capture cap;
    // Settings built in code skip FromJson, so Create must check them too: the defaults are
    // refused with one logged error.
    EXPECT_FALSE(HttpBackend::Create(HttpBackendSettings{}));
    EXPECT_EQ(cap.Count(log::Level::Error, "collector settings rejected"), 1);
}

}  // namespace
}  // namespace sd
