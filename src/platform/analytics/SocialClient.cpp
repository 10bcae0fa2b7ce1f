/*
 * Turns app activations and app events into AnalyticsEvent records for a back end that other
 * clients may share. Both reporting calls go through Send, which stamps the time and the service
 * name, delivers the event and then flushes.
 */
#include "platform/analytics/SocialClient.h"

#include <utility>

#include "platform/core/Assert.h"

namespace sd {

SocialClient::SocialClient(std::shared_ptr<AnalyticsBackend> backend)
    : backend_(std::move(backend)) {
    SD_ASSERT_MAIN_THREAD();
}

SocialClient& SocialClient::Instance() {
    SD_ASSERT_MAIN_THREAD();
    static SocialClient client;
    return client;
}

void SocialClient::SetBackend(std::shared_ptr<AnalyticsBackend> backend) {
    SD_ASSERT_MAIN_THREAD();
    backend_ = std::move(backend);
}

void SocialClient::Init(std::function<void()> onDone) {
    SD_ASSERT_MAIN_THREAD();
    // Set before the callback runs, so `onDone` may itself test IsInitialized or call ActivateApp.
    initialized_ = true;
    if (onDone)
        onDone();
}

void SocialClient::ActivateApp() {
    SD_ASSERT_MAIN_THREAD();
    Send("app_activated", std::nullopt, {});
}

void SocialClient::LogAppEvent(std::string_view name, double value,
                               AnalyticsParameters parameters) {
    SD_ASSERT_MAIN_THREAD();
    Send(name, value, std::move(parameters));
}

void SocialClient::Send(std::string_view name, std::optional<double> value,
                        AnalyticsParameters parameters) {
    // With no back end the event is dropped, not queued: a back end installed later does not
    // receive it.
    if (!backend_)
        return;
    backend_->Deliver(AnalyticsEvent{.time = std::chrono::system_clock::now(),
                                     .service = "social",
                                     .name = std::string(name),
                                     .value = value,
                                     .parameters = std::move(parameters)});
    // App events are not held back: the social platform reports them as they happen.
    backend_->Flush();
}

}  // namespace sd
