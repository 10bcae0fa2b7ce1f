#pragma once
/// AnalyticsClient: reports named events with their parameters to the analytics service
/// through the installed back end, and asks it to send its buffer on Flush. Fire and
/// forget: nothing here fails towards the caller. Main thread only.
///
///     AnalyticsClient::Instance().LogEvent("session_start",
///         {{"screen_width", width}, {"screen_height", height}});
///     AnalyticsClient::Instance().Flush();

#include "platform/analytics/AnalyticsBackend.h"

#include <memory>
#include <string_view>

namespace sd {

class AnalyticsClient {
public:
    /// A client reporting to `backend` (null: events are dropped). Main thread.
    explicit AnalyticsClient(std::shared_ptr<AnalyticsBackend> backend = nullptr);

    /// The process-wide client the game reports through. Main thread only.
    static AnalyticsClient& Instance();

    /// Installs the back end (shared with the social client); null drops events. Main thread.
    void SetBackend(std::shared_ptr<AnalyticsBackend> backend);
    /// The installed back end; may be null. Main thread.
    [[nodiscard]] const std::shared_ptr<AnalyticsBackend>& Backend() const { return backend_; }

    /// Reports event `name` with `parameters` (kept in order), stamped with the wall clock.
    /// Main thread only.
    void LogEvent(std::string_view name, AnalyticsParameters parameters = {});
    /// Asks the back end to send what it holds now. Main thread only.
    void Flush();
    /// Lets the back end start work that has come due; once per frame. Main thread only.
    void Update();

private:
    std::shared_ptr<AnalyticsBackend> backend_;
};

}  // namespace sd
