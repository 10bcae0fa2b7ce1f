#pragma once
/// CompletionFlag: the "this job is done" bit a worker sets as its very last action and the
/// main thread polls once per frame. Setting is a release store and reading an acquire load,
/// so once the main thread sees the flag, everything the job wrote before it is visible too.
///
///     // worker; plain data only
///     DivideMesh(job->copy);
///     job->finished.Set();
///     // main thread, frame step
///     if (job->finished.IsSet()) Apply(job->result);

#include <atomic>

namespace sd {

class CompletionFlag {
public:
    /// Marks the work done; call after the last write the reader relies on. Any thread.
    void Set() { set_.store(true, std::memory_order_release); }
    /// True once Set has run; what the setter wrote before Set is then visible. Any thread.
    [[nodiscard]] bool IsSet() const { return set_.load(std::memory_order_acquire); }
    /// Makes the flag unset again for the next cut; only while no worker uses it. Main thread.
    void Reset() { set_.store(false, std::memory_order_relaxed); }

private:
    std::atomic<bool> set_{false};
};

}  // namespace sd
