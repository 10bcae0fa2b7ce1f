#pragma once
/// ThreadPool: the only way game code gets a worker thread. A work item is a callable and
/// one argument; items run on pool threads in no guaranteed order, possibly in parallel, and
/// must touch plain data only. Nothing calls back into the main thread: a job publishes its
/// end with a CompletionFlag or a Countdown and the main thread polls once per frame.
///
///     ThreadPool::Instance().Queue(&SliceJob::Run, job);            // void Run(SliceJob*)
///     ThreadPool::Instance().Queue([job](int i) { job->DivideOne(i); }, i);
///
/// Each queued item starts a job, and items queued while it runs join that job; the handle
/// Queue returns lets the main thread wait for that job alone (lockstep waits for the cut it
/// needs, not for the whole pool):
///
///     JobHandle cut = ThreadPool::Instance().Queue(&SliceJob::Run, job);
///     cut.Wait();
///
/// Two back ends: `Real` runs items on a oneTBB task arena (with no workers, each item runs
/// at once on the thread that queues it); `Manual` keeps items waiting until a test runs
/// them, in the order the test picks, on the test's own thread.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace sd {

class ThreadPool;

/// One job of a pool: the item Queue started and every item queued while one of its items
/// ran. Copies share the job; an empty handle is a job that is done.
class JobHandle {
public:
    JobHandle() = default;
    /// True once every item of the job has run; what they wrote is then visible. Any thread.
    [[nodiscard]] bool Done() const;
    /// Waits until the job is done; a manual pool runs the job's waiting items here, in queue
    /// order, and leaves every other item waiting. Main thread only (from inside a work item
    /// it logs an error and returns at once).
    void Wait() const;

    struct State;

private:
    friend class ThreadPool;
    explicit JobHandle(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
};

class ThreadPool {
public:
    /// Which back end runs the queued items.
    enum class Mode { Real, Manual };

    /// A worker count that sizes a pool to the machine: its cores less the main thread's, at
    /// least 1.
    static constexpr int kMachineWorkers = -1;

    /// A pool in `mode` with `workers` threads (kMachineWorkers: sized to the machine; 0: no
    /// threads, every item runs on the thread that queues it). Main thread.
    explicit ThreadPool(Mode mode = Mode::Real, int workers = kMachineWorkers);
    /// Drains (see Drain), then lets the workers go. Main thread.
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    /// The process-wide pool the game uses; real until a test switches it. Made on first use
    /// with the workers SetInstanceWorkers asked for, and logs "Workers: N" then. Any thread.
    static ThreadPool& Instance();
    /// How many workers the process pool is made with (kMachineWorkers, the default, or 0 or
    /// more); only before the first Instance(): later it logs an error, changes nothing and
    /// returns false. Main thread.
    static bool SetInstanceWorkers(int workers);

    /// Queues `work(argument)`; the argument is copied into the item (a pointer stays
    /// borrowed: its object must outlive the item). Queued from inside an item of this pool,
    /// it joins that item's job. Any thread, workers included.
    template <typename Work, typename Arg>
    requires std::invocable<Work&, Arg&> JobHandle Queue(Work work, Arg argument) {
        return QueueItem([work = std::move(work), argument = std::move(argument)]() mutable {
            std::invoke(work, argument);
        });
    }
    /// Queues a work item with no argument, as above. Any thread, workers included.
    JobHandle Queue(std::function<void()> work) { return QueueItem(std::move(work)); }

    /// Waits until every queued item has run, items queued by items included; a manual pool
    /// runs them here, in queue order. Main thread only (a worker that drains would wait for
    /// itself: that call logs an error and returns at once).
    void Drain();
    /// Drains, then switches the back end (tests use Manual). Main thread.
    void SetMode(Mode mode);
    /// The current back end. Any thread.
    [[nodiscard]] Mode GetMode() const;
    /// Threads a real pool runs items on; 0 when items run on the thread that queues them.
    /// Any thread.
    [[nodiscard]] int WorkerCount() const;

    /// Waits on a job that was not done yet when JobHandle::Wait was called (a lockstep run
    /// holding its frame for a cut): how many since start, and the longest, wall ms.
    struct WaitFigures {
        std::int64_t count = 0;
        double longestMs = 0.0;
    };
    /// Main thread.
    static WaitFigures Waits();

    /// Items queued and not yet finished, whatever the back end. Main thread.
    [[nodiscard]] std::size_t Unfinished() const;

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
    friend class JobHandle;
    JobHandle QueueItem(std::function<void()> work);
    void Wait(const JobHandle::State& job);

    struct State;

    std::unique_ptr<State> state_;
};

}  // namespace sd
