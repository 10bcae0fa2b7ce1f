#include "platform/haptics/VibrationPattern.h"

#include <algorithm>

namespace sd {

void VibrationPattern::Start(std::span<const std::int64_t> spans, std::int32_t repeat) {
    spans_.assign(spans.begin(), spans.end());
    for (std::int64_t& s : spans_) s = std::max<std::int64_t>(s, 0);
    repeat_ = repeat;
    // A loop with no length would turn forever within one frame: it plays once.
    if (repeat_ >= 0 && static_cast<std::size_t>(repeat_) < spans_.size()) {
        std::int64_t loop = 0;
        for (std::size_t i = static_cast<std::size_t>(repeat_); i < spans_.size(); ++i)
            loop += spans_[i];
        if (loop <= 0)
            repeat_ = -1;
    } else {
        repeat_ = -1;
    }
    index_ = 0;
    left_ = spans_.empty() ? 0.0 : static_cast<double>(spans_[0]);
}

std::optional<std::int64_t> VibrationPattern::Advance(double milliseconds) {
    std::optional<std::int64_t> rumble;
    double time = std::max(milliseconds, 0.0);
    // Spans of no length pass at once; a repeating loop has some length, so this ends.
    while (Playing() && left_ <= time) {
        time -= left_;
        std::size_t next = index_ + 1;
        if (next >= spans_.size()) {
            if (repeat_ < 0) {
                Stop();
                break;
            }
            next = static_cast<std::size_t>(repeat_);
        }
        index_ = next;
        left_ = static_cast<double>(spans_[index_]);
        if (index_ % 2 == 1 && spans_[index_] > 0)  // odd spans are "on"
            rumble = spans_[index_];
    }
    if (Playing())
        left_ -= time;
    return rumble;
}

}  // namespace sd
