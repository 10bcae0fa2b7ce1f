#pragma once
/// Where analytics and social events go. A back end is called on the main thread only and
/// must never block it: slow work (disk, network) belongs on the back end's own thread.
/// Failures are logged and never reach the player.

#include "platform/analytics/AnalyticsEvent.h"

namespace sd {

class AnalyticsBackend {
public:
    virtual ~AnalyticsBackend() = default;
    /// Takes one event, in call order across both clients. Main thread only.
    virtual void Deliver(const AnalyticsEvent& event) = 0;
    /// Asks for everything taken so far to be sent (or written) now. Main thread only.
    virtual void Flush() = 0;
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
