#pragma once
/// HttpBackend: posts events in batches to the collector named in the settings. Every event
/// is appended to the on-disk queue the moment it is delivered, so a game killed at any time
/// loses nothing it reported; lines leave the queue only once the collector has answered 2xx.
/// Posts run on the job pool (one at a time, so batches go out in the order they were made; a
/// manual pool runs them when its test says), never on the main thread: a collector that refuses,
/// hangs or times out never holds up a frame. After a failed post the next try waits a pause that
/// doubles up to a bound.
///
/// The queue is a folder (normally `<data dir>/analytics-queue/`): `open.jsonl` collects the
/// lines of the batch being filled; a full batch (or one older than the send interval, or any
/// at Flush) is sealed as `batch-<number>.jsonl` and never changes again; `queue-id` keeps
/// the queue's random id and the next batch number. Each post carries the header
/// "X-Batch-Id: <queue id>-<batch number>", the same for every try of that batch in any run,
/// so a collector that stored a batch whose answer was lost can drop the repeat. The folder
/// holds at most `maxQueueBytes`; past it the oldest waiting batches are dropped, with one
/// warning giving the number of events lost.
///
/// Body of a post: the batch's JSON lines (see AnalyticsEvent::ToJsonLine), one per line,
/// as "application/x-ndjson". The API key, if any, goes in an "Authorization: Bearer"
/// header and is never logged or written anywhere.
///
///     auto backend = HttpBackend::Create(settings);
///     if (backend) AnalyticsClient::Instance().SetBackend(*backend);
///     ...
///     AnalyticsClient::Instance().Update();  // once per frame: starts what is due

#include "platform/analytics/AnalyticsBackend.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Result.h"

namespace sd {

/// How the HTTP back end reaches its collector; validated by HttpBackend::Create.
struct HttpBackendSettings {
    std::string collectorUrl;              ///< "http://..." or "https://..."; never built in
    std::string apiKey;                    ///< sent as a bearer token when not empty; never logged
    std::filesystem::path queueDir;        ///< the on-disk queue, e.g. <data dir>/analytics-queue
    int batchSize = 50;                    ///< most lines in one post (>= 1)
    std::int64_t maxQueueBytes = 4 << 20;  ///< the queue's cap on disk (>= 1)
    double sendIntervalSeconds = 30;  ///< a partial batch goes out when its oldest line is this old
    double timeoutSeconds = 10;       ///< one post, connection included
    double retryMinSeconds = 2;       ///< pause after the first failed post
    double retryMaxSeconds = 300;     ///< longest pause; each failure doubles it up to this

    /// The folder name of the queue inside the data folder.
    static constexpr const char* kQueueFolder = "analytics-queue";

    /// Reads the settings file's object: "collector_url" (required), "api_key",
    /// "batch_size", "max_queue_bytes", "send_interval_seconds", "timeout_seconds",
    /// "retry_min_seconds", "retry_max_seconds"; the queue goes to `dataDir`/analytics-queue.
    /// Fails with the reason when a value is missing or of the wrong type. Any thread.
    static Result<HttpBackendSettings> FromJson(const nlohmann::json& object,
                                                const std::filesystem::path& dataDir);
    /// Succeeds when every value is usable; otherwise fails with the reason. Any thread.
    Result<> Validate() const;
};

class HttpBackend final : public AnalyticsBackend {
public:
    /// What the back end has done so far; for tests and diagnostics.
    struct Status {
        std::size_t queuedLines = 0;     ///< lines not yet accepted by the collector
        std::uint64_t sentLines = 0;     ///< lines the collector accepted
        std::uint64_t failedPosts = 0;   ///< posts refused, failed or timed out
        std::uint64_t droppedLines = 0;  ///< lines dropped because the queue was over its cap
    };

    /// Opens the queue (made when absent) and starts sending what an earlier run left in it;
    /// fails with the reason (and logs it) when the settings are not usable. Main thread.
    static Result<std::shared_ptr<HttpBackend>> Create(HttpBackendSettings settings);
    /// Abandons a post under way and waits for it to end; unsent lines stay in the queue for
    /// the next run. Main thread.
    ~HttpBackend() override;
    HttpBackend(const HttpBackend&) = delete;
    HttpBackend& operator=(const HttpBackend&) = delete;

    /// Appends the event to the queue on disk, then as Update. Main thread.
    void Deliver(const AnalyticsEvent& event) override;
    /// Seals the batch being filled so it goes out now (a failed post still waits out its
    /// pause), then as Update. Main thread.
    void Flush() override;
    /// Seals a batch whose oldest line is older than the send interval and starts a post when
    /// one is due and none is under way. Cheap; call once per frame. Main thread.
    void Update() override;
    /// A snapshot of the counters. Any thread.
    [[nodiscard]] Status GetStatus() const;

    struct State;  // shared with the post running on the pool, in the .cpp

private:
    explicit HttpBackend(std::shared_ptr<State> state);
    std::shared_ptr<State> state_;
};

}  // namespace sd
