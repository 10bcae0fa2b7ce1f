#pragma once
/// SocialClient: the social platform's app-event reporting. It is initialised once with a
/// completion callback, records app activations and logs app events that carry a numeric
/// value and parameters. Events go through the installed back end with the service
/// "social". Fire and forget. Main thread only.
///
///     SocialClient& social = SocialClient::Instance();
///     if (social.IsInitialized()) social.ActivateApp();
///     else social.Init([&social] { social.ActivateApp(); });

#include "platform/analytics/AnalyticsBackend.h"

#include <functional>
#include <memory>
#include <string_view>

namespace sd {

class SocialClient {
public:
    /// A client reporting to `backend` (null: events are dropped). Main thread.
    explicit SocialClient(std::shared_ptr<AnalyticsBackend> backend = nullptr);

    /// The process-wide client the game reports through. Main thread only.
    static SocialClient& Instance();

    /// Installs the back end (shared with the analytics client); null drops events.
    /// Main thread.
    void SetBackend(std::shared_ptr<AnalyticsBackend> backend);

    /// True once Init has completed. Main thread only.
    [[nodiscard]] bool IsInitialized() const { return initialized_; }
    /// Initialises the client and then runs `onDone` on the main thread, before Init returns
    /// (nothing here needs to wait for a network). When already initialised, runs `onDone`
    /// at once. Main thread only.
    void Init(std::function<void()> onDone = {});
    /// Records that the app was activated (event "app_activated"). Main thread only.
    void ActivateApp();
    /// Logs app event `name` with its numeric `value` and `parameters` (kept in order).
    /// Main thread only.
    void LogAppEvent(std::string_view name, double value, AnalyticsParameters parameters = {});

private:
    void Send(std::string_view name, std::optional<double> value, AnalyticsParameters parameters);

    std::shared_ptr<AnalyticsBackend> backend_;
    bool initialized_ = false;
};

}  // namespace sd
