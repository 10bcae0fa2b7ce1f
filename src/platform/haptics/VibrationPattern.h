#pragma once
/// VibrationPattern: plays a vibrator pattern (off/on spans in ms, as a phone takes them) on
/// the frame clock, for devices that take one rumble at a time, like a gamepad. Each `Advance`
/// says when an "on" span begins and how long it lasts; the pattern repeats from `repeat`, or
/// ends after its last span when `repeat` is -1. Plain data. Main thread only.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace sd {

class VibrationPattern {
public:
    /// Starts `spans` (off, on, off, on, ... in ms) from its first span. A repeat outside the
    /// spans, or spans that add up to nothing, play once.
    void Start(std::span<const std::int64_t> spans, std::int32_t repeat);
    /// Stops the pattern.
    void Stop() { spans_.clear(); }
    [[nodiscard]] bool Playing() const { return !spans_.empty(); }

    /// Moves the clock on by `milliseconds` (0 right after `Start` begins a pattern that opens
    /// with an "on" span); returns the length of the last "on" span that began within them.
    std::optional<std::int64_t> Advance(double milliseconds);

private:
    std::vector<std::int64_t> spans_;
    std::int32_t repeat_ = -1;
    std::size_t index_ = 0;
    double left_ = 0.0;  // of the current span
};

}  // namespace sd
