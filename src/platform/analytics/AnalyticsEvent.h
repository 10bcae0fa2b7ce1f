#pragma once
/// One analytics record as every back end receives it: when, which service, the event's
/// name, its numeric value (social app events only) and its parameters in the order given.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace sd {

/// A parameter's value: a 32-bit whole number, a real number or text.
using AnalyticsValue = std::variant<std::int32_t, double, std::string>;

/// One named parameter of an event.
struct AnalyticsParameter {
    std::string name;
    AnalyticsValue value;
};

/// Parameters in the order the game reports them; the order is kept all the way to the file.
using AnalyticsParameters = std::vector<AnalyticsParameter>;

/// An event on its way to a back end. Plain data; any thread.
struct AnalyticsEvent {
    std::chrono::system_clock::time_point time;  ///< wall clock when it was reported
    std::string service;                         ///< "analytics" or "social"
    std::string name;                            ///< e.g. "session_start"
    std::optional<double> value;                 ///< the app event's numeric value, if any
    AnalyticsParameters parameters;

    /// One JSON object, no line break: {"time", "service", "event", ["value",] "parameters"},
    /// the time as UTC "YYYY-MM-DDTHH:MM:SS.mmmZ". A non-finite number is written as null.
    [[nodiscard]] std::string ToJsonLine() const;
};

}  // namespace sd
