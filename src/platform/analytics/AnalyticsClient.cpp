/*
 * Passes each call straight to one shared back end and queues nothing itself, so events logged
 * before SetBackend installs one are lost, not replayed.
 */
#include "platform/analytics/AnalyticsClient.h"

#include <utility>

#include "platform/core/Assert.h"

namespace sd {

AnalyticsClient::AnalyticsClient(std::shared_ptr<AnalyticsBackend> backend)
    : backend_(std::move(backend)) {
    SD_ASSERT_MAIN_THREAD();
}

AnalyticsClient& AnalyticsClient::Instance() {
    SD_ASSERT_MAIN_THREAD();
    static AnalyticsClient client;
    return client;
}

void AnalyticsClient::SetBackend(std::shared_ptr<AnalyticsBackend> backend) {
    SD_ASSERT_MAIN_THREAD();
    // The old back end gets no Flush here; the client only gives up its share of it.
    backend_ = std::move(backend);
}

void AnalyticsClient::LogEvent(std::string_view name, AnalyticsParameters parameters) {
    SD_ASSERT_MAIN_THREAD();
    if (!backend_)
        return;
    // The name is copied, so the caller's view need only last for this call. The empty value makes
    // ToJsonLine leave out "value".
    backend_->Deliver(AnalyticsEvent{.time = std::chrono::system_clock::now(),
                                     .service = "analytics",
                                     .name = std::string(name),
                                     .value = std::nullopt,
                                     .parameters = std::move(parameters)});
}

void AnalyticsClient::Flush() {
    SD_ASSERT_MAIN_THREAD();
    if (backend_)
        backend_->Flush();
}

void AnalyticsClient::Update() {
    SD_ASSERT_MAIN_THREAD();
    if (backend_)
        backend_->Update();
}

}  // namespace sd
