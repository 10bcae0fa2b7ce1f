#pragma once
/// HttpBackend: posts events in batches to the collector named in the settings, from one
/// background thread of its own, so a collector that refuses, hangs or times out never holds
/// up a frame. Every delivered line first goes to a bounded queue file in the data folder and
/// leaves it only once the collector has answered 2xx: while the collector is down, lines wait
/// there (across restarts too) and are retried with growing pauses. Only when the queue is
/// full are the oldest lines dropped, with a warning. Delivery is at least once: a collector
/// that stores a batch but whose answer is lost sees that batch again.
///
/// Body of a post: the batch's JSON lines (see AnalyticsEvent::ToJsonLine), one per line,
/// as "application/x-ndjson". The API key, if any, goes in an "Authorization: Bearer"
/// header and is never logged or written anywhere.
///
///     std::string error;
///     auto backend = HttpBackend::Create(settings, &error);
///     if (backend) AnalyticsClient::Instance().SetBackend(backend);

#include "platform/analytics/AnalyticsBackend.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace sd {

/// How the HTTP back end reaches its collector; validated by HttpBackend::Create.
struct HttpBackendSettings {
    std::string collectorUrl;         ///< "http://..." or "https://..."; never built in
    std::string apiKey;               ///< sent as a bearer token when not empty; never logged
    std::filesystem::path queuePath;  ///< the on-disk queue, e.g. <data dir>/analytics-queue.jsonl
    int batchSize = 50;               ///< most lines in one post (>= 1)
    int maxQueuedLines = 10000;       ///< queue bound; beyond it the oldest lines go (>= 1)
    double sendIntervalSeconds = 30;  ///< a partial batch goes out when its oldest line is this old
    double timeoutSeconds = 10;       ///< one post, connection included
    double retryMinSeconds = 2;       ///< pause after the first failed post
    double retryMaxSeconds = 300;     ///< longest pause; each failure doubles it up to this

    /// Reads the settings file's object: "collector_url" (required), "api_key",
    /// "batch_size", "max_queued_lines", "send_interval_seconds", "timeout_seconds",
    /// "retry_min_seconds", "retry_max_seconds"; the queue goes to
    /// `dataDir`/analytics-queue.jsonl. Nullopt with the reason in `error` when a value is
    /// missing or of the wrong type. Any thread.
    [[nodiscard]] static std::optional<HttpBackendSettings> FromJson(
        const nlohmann::json& object, const std::filesystem::path& dataDir, std::string* error);
    /// True when every value is usable; otherwise false with the reason in `error`. Any thread.
    [[nodiscard]] bool Validate(std::string* error) const;
};

class HttpBackend final : public AnalyticsBackend {
public:
    /// What the back end has done so far; for tests and diagnostics.
    struct Status {
        std::size_t queuedLines = 0;     ///< lines not yet accepted by the collector
        std::uint64_t sentLines = 0;     ///< lines the collector accepted
        std::uint64_t failedPosts = 0;   ///< posts refused, failed or timed out
        std::uint64_t droppedLines = 0;  ///< oldest lines dropped because the queue was full
    };

    /// Starts the back end and its sender thread; null with the reason in `error` when the
    /// settings are not usable. Lines left in the queue file by an earlier run are sent
    /// first. Main thread.
    [[nodiscard]] static std::shared_ptr<HttpBackend> Create(HttpBackendSettings settings,
                                                             std::string* error = nullptr);
    /// Stops the sender, abandoning a post under way; unsent lines stay in the queue file for
    /// the next run. Main thread.
    ~HttpBackend() override;
    HttpBackend(const HttpBackend&) = delete;
    HttpBackend& operator=(const HttpBackend&) = delete;

    /// Hands the event to the sender thread; never waits for disk or network. Main thread.
    void Deliver(const AnalyticsEvent& event) override;
    /// Asks the sender to post everything queued now (failed posts still wait out their
    /// pause). Main thread.
    void Flush() override;
    /// A snapshot of the counters. Any thread.
    [[nodiscard]] Status GetStatus() const;

private:
    struct Sender;  // the background thread's state, in the .cpp
    explicit HttpBackend(std::unique_ptr<Sender> sender);
    std::unique_ptr<Sender> sender_;
};

}  // namespace sd
