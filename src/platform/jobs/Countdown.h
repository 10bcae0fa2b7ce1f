#pragma once
/// Countdown: N pieces of work finish in any order, possibly at the same moment, and exactly
/// one of them, the last, must finish the whole job. Marking a per-piece flag and then testing
/// all flags can miss the last completion; an atomic count cannot.
///
///     Countdown left(items.size(), [job] { job->finished.Set(); });
///     // each work item, on a worker:
///     DivideOne(items[i]);
///     left.Signal();  // the item that brings the count to zero runs the callback

#include <atomic>
#include <functional>

namespace sd {

class Countdown {
public:
    /// A count of `count` pieces (negative counts as 0); `onZero` runs once, on the thread of
    /// the last Signal. A countdown of 0 is done at once and never runs its callback: the owner
    /// of an empty job finishes it itself. Main thread, before the work is queued.
    explicit Countdown(int count, std::function<void()> onZero = {});
    Countdown(const Countdown&) = delete;
    Countdown& operator=(const Countdown&) = delete;

    /// One piece is done. True for exactly one call, the one that reached zero, after its
    /// callback ran. A Signal beyond the count logs an error and changes nothing. Any thread.
    bool Signal();
    /// Pieces still outstanding (acquire load). Any thread.
    [[nodiscard]] int Remaining() const;
    /// True once every piece is done; what the pieces wrote is then visible. The callback
    /// may still be running: poll what the callback sets, not this. Any thread.
    [[nodiscard]] bool Done() const { return Remaining() == 0; }

private:
    std::atomic<int> remaining_;
    std::function<void()> onZero_;
};

}  // namespace sd
