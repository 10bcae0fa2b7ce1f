// A game's analytics and nothing else: reports `count` events of run `run` to the collector at
// `url` through the queue in `queue dir`, printing each event's number on stdout once it was
// delivered, then sends everything queued and exits 0. Driven (and killed) by the collector
// test.
//
//     sd_analytics_reporter <queue dir> <url> <run> <count>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/analytics/AnalyticsClient.h"
#include "platform/analytics/HttpBackend.h"

int main(int argc, char** argv) {
    if (argc < 5)
        return 2;
    sd::HttpBackendSettings settings;
    settings.queueDir = argv[1];
    settings.collectorUrl = argv[2];
    const int run = std::atoi(argv[3]);
    const int count = std::atoi(argv[4]);
    settings.batchSize = 3;
    settings.sendIntervalSeconds = 0.05;
    settings.timeoutSeconds = 1;
    settings.retryMinSeconds = 0.02;
    settings.retryMaxSeconds = 0.2;
    auto made = sd::HttpBackend::Create(settings);
    if (!made)
        return 3;
    std::shared_ptr<sd::HttpBackend> backend = *std::move(made);
    sd::AnalyticsClient client(backend);

    // Never outlive a test that lost track of us.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    for (int n = 0; n < count; ++n) {
        client.LogEvent("tick", {{"run", run}, {"n", n}});
        char line[32];
        const int len = std::snprintf(line, sizeof line, "%d\n", n);
        if (write(STDOUT_FILENO, line, static_cast<std::size_t>(len)) != len)
            return 4;
        client.Update();  // a frame
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    client.Flush();
    while (backend->GetStatus().queuedLines > 0) {
        if (std::chrono::steady_clock::now() > deadline)
            return 5;
        client.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return 0;
}
