#include "platform/jobs/Countdown.h"

#include "platform/core/Log.h"

#include <utility>

namespace sd {

Countdown::Countdown(int count, std::function<void()> onZero)
    : remaining_(count < 0 ? 0 : count), onZero_(std::move(onZero)) {}

bool Countdown::Signal() {
    // Compare-exchange rather than fetch_sub so a stray extra Signal cannot wrap the count
    // below zero and make a second caller believe it finished the job.
    int left = remaining_.load(std::memory_order_relaxed);
    do {
        if (left <= 0) {
            log::Error("Countdown signalled more often than its count; ignored");
            return false;
        }
        // acq_rel: each piece publishes its writes, and the last one sees all of them.
    } while (!remaining_.compare_exchange_weak(left, left - 1, std::memory_order_acq_rel,
                                               std::memory_order_relaxed));
    if (left != 1)
        return false;
    if (onZero_)
        onZero_();
    return true;
}

int Countdown::Remaining() const {
    return remaining_.load(std::memory_order_acquire);
}

}  // namespace sd
