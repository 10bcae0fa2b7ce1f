#pragma once
/// ThreadPool: the only way game code gets a worker thread. A work item is a callable and
/// one argument; items run on pool threads in no guaranteed order, possibly in parallel, and
/// must touch plain data only. Nothing calls back into the main thread: a job publishes its
/// end with a CompletionFlag or a Countdown and the main thread polls once per frame.
///
///     ThreadPool::Instance().Queue(&SliceJob::Run, job);            // void Run(SliceJob*)
///     ThreadPool::Instance().Queue([job](int i) { job->DivideOne(i); }, i);
///
/// Two back ends: `Real` runs items on a oneTBB task arena sized to the machine; `Manual`
/// keeps items waiting until a test runs them, in the order the test picks, on the test's
/// own thread.

#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace sd {

class ThreadPool {
public:
    /// Which back end runs the queued items.
    enum class Mode { Real, Manual };

    /// A pool in `mode`; `workers` = 0 sizes a real pool to the machine (its cores minus the
    /// main thread's, at least 1). Main thread.
    explicit ThreadPool(Mode mode = Mode::Real, int workers = 0);
    /// Drains (see Drain), then lets the workers go. Main thread.
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    /// The process-wide pool the game uses; real until a test switches it. Any thread.
    static ThreadPool& Instance();

    /// Queues `work(argument)`; the argument is copied into the item (a pointer stays
    /// borrowed: its object must outlive the item). Any thread, workers included.
    template <typename Work, typename Arg>
    requires std::invocable<Work&, Arg&>
    void Queue(Work work, Arg argument) {
        QueueItem([work = std::move(work), argument = std::move(argument)]() mutable {
            std::invoke(work, argument);
        });
    }
    /// Queues a work item with no argument. Any thread, workers included.
    void Queue(std::function<void()> work) { QueueItem(std::move(work)); }

    /// Waits until every queued item has run, items queued by items included; a manual pool
    /// runs them here, in queue order. Main thread only (a worker that drains would wait for
    /// itself: that call logs an error and returns at once).
    void Drain();
    /// Drains, then switches the back end (tests use Manual). Main thread.
    void SetMode(Mode mode);
    /// The current back end. Any thread.
    [[nodiscard]] Mode GetMode() const;
    /// Threads a real pool runs items on. Any thread.
    [[nodiscard]] int WorkerCount() const;

    /// Manual back end: items waiting to be run. Main thread.
    [[nodiscard]] std::size_t Pending() const;
    /// Manual back end: runs the oldest waiting item; false when none waits. Main thread.
    bool RunNext();
    /// Manual back end: runs waiting item `index` (0 = oldest); false when out of range.
    /// Main thread.
    bool RunAt(std::size_t index);
    /// Manual back end: runs waiting items in queue order until none is left; returns how
    /// many ran. Main thread.
    std::size_t RunAll();

private:
    void QueueItem(std::function<void()> work);

    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace sd
