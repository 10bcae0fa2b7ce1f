#include "platform/analytics/AnalyticsClient.h"

#include <utility>

namespace sd {

AnalyticsClient::AnalyticsClient(std::shared_ptr<AnalyticsBackend> backend)
    : backend_(std::move(backend)) {}

AnalyticsClient& AnalyticsClient::Instance() {
    static AnalyticsClient client;
    return client;
}

void AnalyticsClient::SetBackend(std::shared_ptr<AnalyticsBackend> backend) {
    backend_ = std::move(backend);
}

void AnalyticsClient::LogEvent(std::string_view name, AnalyticsParameters parameters) {
    if (!backend_)
        return;
    backend_->Deliver(AnalyticsEvent{.time = std::chrono::system_clock::now(),
                                     .service = "analytics",
                                     .name = std::string(name),
                                     .value = std::nullopt,
                                     .parameters = std::move(parameters)});
}

void AnalyticsClient::Flush() {
    if (backend_)
        backend_->Flush();
}

void AnalyticsClient::Update() {
    if (backend_)
        backend_->Update();
}

}  // namespace sd
