#include "platform/analytics/AnalyticsEvent.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <ctime>

namespace sd {
namespace {

std::string IsoUtc(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(time.time_since_epoch()).count();
    auto seconds = static_cast<std::time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
    int millis = static_cast<int>(ms - static_cast<long long>(seconds) * 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", utc.tm_year + 1900,
                       utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, millis);
}

}  // namespace

std::string AnalyticsEvent::ToJsonLine() const {
    // ordered_json keeps the parameters in the order the game gave them.
    nlohmann::ordered_json line;
    line["time"] = IsoUtc(time);
    line["service"] = service;
    line["event"] = name;
    if (value)
        line["value"] = *value;
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    for (const AnalyticsParameter& p : parameters) {
        std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
    }
    line["parameters"] = std::move(params);
    // Replace rather than throw on text that is not valid UTF-8: a bad name must not cost
    // the line.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace sd
