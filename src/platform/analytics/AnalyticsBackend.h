#pragma once
/// Where analytics and social events go. A back end is called on the main thread only and
/// must never block it: slow work (disk, network) belongs on the back end's own thread.
/// Failures are logged and never reach the player.

#include "platform/analytics/AnalyticsEvent.h"

#include <memory>
#include <utility>
#include <vector>

namespace sd {

class AnalyticsBackend {
public:
    virtual ~AnalyticsBackend() = default;
    /// Takes one event, in call order across both clients. Main thread only.
    virtual void Deliver(const AnalyticsEvent& event) = 0;
    /// Asks for everything taken so far to be sent (or written) now. Main thread only.
    virtual void Flush() = 0;
    /// Called once per frame, so a back end can start work that has come due (a retry after
    /// its pause, a batch that waited long enough). Must be cheap. Main thread only.
    virtual void Update() {}
};

/// Hands every event to each of several back ends in turn (the local record and a
/// collector, say).
class FanOutAnalyticsBackend final : public AnalyticsBackend {
public:
    /// Delivers to each of `backends` (nulls are skipped), in the order given. Main thread.
    explicit FanOutAnalyticsBackend(std::vector<std::shared_ptr<AnalyticsBackend>> backends)
        : backends_(std::move(backends)) {}
    /// Delivers to each back end. Main thread only.
    void Deliver(const AnalyticsEvent& event) override {
        for (const auto& b : backends_)
            if (b)
                b->Deliver(event);
    }
    /// Flushes each back end. Main thread only.
    void Flush() override {
        for (const auto& b : backends_)
            if (b)
                b->Flush();
    }
    /// Updates each back end. Main thread only.
    void Update() override {
        for (const auto& b : backends_)
            if (b)
                b->Update();
    }

private:
    std::vector<std::shared_ptr<AnalyticsBackend>> backends_;
};

/// Drops every event: the back end of headless runs that report nowhere.
class NullAnalyticsBackend final : public AnalyticsBackend {
public:
    /// Does nothing. Main thread only.
    void Deliver(const AnalyticsEvent&) override {}
    /// Does nothing. Main thread only.
    void Flush() override {}
};

}  // namespace sd
