#include "platform/jobs/ThreadPool.h"

#include "platform/core/Log.h"

#include <oneapi/tbb/info.h>
#include <oneapi/tbb/task_arena.h>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>

// libtbb is not built with ThreadSanitizer, so the hand-over of a task from the queuing thread
// to a worker happens where TSan cannot see it. Left out of the reports: TBB's own
// bookkeeping in its headers (the top frame of such a report) and the C library calls made
// from inside libtbb. The work items we hand over are ordered by the annotations in ArenaTask
// below, so races inside game work items still show.
extern "C" const char* __tsan_default_suppressions() {
    return "race_top:oneapi/tbb/\n"
           "called_from_lib:libtbb.so\n";
}
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>

namespace sd {

struct JobHandle::State : std::enable_shared_from_this<State> {
    explicit State(ThreadPool* owner) : pool(owner) {}
    ThreadPool* pool;
    std::atomic<int> remaining{0};  // items of the job queued and not yet finished
};

namespace {

using Job = std::shared_ptr<JobHandle::State>;

// A queued item and the job it counts towards.
struct Item {
    std::function<void()> work;
    Job job;
};

// Set while this thread runs a work item, so a Drain or Wait from inside an item (which would
// wait for itself forever) is caught, and items it queues join its job.
thread_local int tItemDepth = 0;
thread_local JobHandle::State* tCurrentJob = nullptr;
// Items queued while a pool without workers runs an item on this thread: they run after it,
// in queue order, so a chain of items does not nest ever deeper on the stack.
thread_local std::deque<Item>* tInlineLater = nullptr;

int MachineWorkers() {
    // The main thread keeps a core of its own for the frame; the rest take the jobs.
    return std::max(1, tbb::info::default_concurrency() - 1);
}

// Runs one item; it is destroyed here, before the pool counts it finished, so whatever it
// holds is released before a Drain or Wait returns. A throwing item must not take the worker
// (or, in TBB, the process) down: it is logged and counts as run.
void RunItem(std::function<void()> work, JobHandle::State* job) {
    ++tItemDepth;
    JobHandle::State* outer = std::exchange(tCurrentJob, job);
    try {
        work();
    } catch (const std::exception& e) {
        log::Error("Work item failed: {}", e.what());
    } catch (...) {
        log::Error("Work item failed with an unknown exception");
    }
    work = nullptr;
    tCurrentJob = outer;
    --tItemDepth;
}

// What Drain and Wait wait on; the arena's tasks report to it.
struct Tracker {
    mutable std::mutex mutex;
    std::condition_variable idle;
    std::size_t inFlight = 0;  // real items queued and not yet finished

    // `counted`: the item was one of inFlight (real ones are; manual and inline ones are not).
    void Finished(JobHandle::State& job, bool counted) {
        std::lock_guard lock(mutex);
        // Notified under the lock: once Drain sees zero the pool may be destroyed, so this
        // thread must be done with the condition variable before Drain can wake.
        const bool jobDone = job.remaining.fetch_sub(1, std::memory_order_acq_rel) == 1;
        const bool poolIdle = counted && --inFlight == 0;
        if (jobDone || poolIdle)
            idle.notify_all();
    }
};

// Tells ThreadSanitizer what libtbb does unseen: the task built on the queuing thread is
// complete before a worker reads it, and a task's memory, recycled by TBB's allocator, is
// finished with before the next task is built in it. Nothing in other builds.
struct TsanHandOver {
#if defined(__SANITIZE_THREAD__)
    TsanHandOver() {
        __tsan_acquire(this);
    }  // runs before the task's members are written
    TsanHandOver(const TsanHandOver&) : TsanHandOver() {}
    ~TsanHandOver() {
        __tsan_release(this);
    }  // runs after the task's members are destroyed
    void Publish() const {
        __tsan_release(const_cast<TsanHandOver*>(this));
    }
    void Receive() const {
        __tsan_acquire(const_cast<TsanHandOver*>(this));
    }
#else
    void Publish() const {}
    void Receive() const {}
#endif
};

// What the arena runs. TBB calls its tasks as const; the item is moved out to run it, so it
// is held mutable.
struct ArenaTask : TsanHandOver {
    Tracker* state;
    mutable Item item;

    ArenaTask(Tracker* owner, Item queued) : state(owner), item(std::move(queued)) { Publish(); }
    ArenaTask(ArenaTask&& other) noexcept
        : TsanHandOver(), state(other.state), item(std::move(other.item)) {
        Publish();
    }

    void operator()() const {
        Receive();
        Job job = std::move(item.job);
        RunItem(std::move(item.work), job.get());
        state->Finished(*job, /*counted=*/true);
    }
};

// The process pool's size, fixed when Instance() first runs.
int gInstanceWorkers = ThreadPool::kMachineWorkers;
std::atomic<bool> gInstanceMade{false};

int ResolveWorkers(int workers) {
    return workers < 0 ? MachineWorkers() : workers;
}

}  // namespace

struct ThreadPool::State : Tracker {
    Mode mode = Mode::Real;
    int workers = 1;
    std::deque<Item> manual;               // manual items waiting for the test
    std::optional<tbb::task_arena> arena;  // none when items run on the queuing thread

    explicit State(int workerCount) : workers(workerCount) {
        if (workers > 0)
            arena.emplace(workers, /*reserved_for_masters=*/0);
    }
};

bool JobHandle::Done() const {
    return !state_ || state_->remaining.load(std::memory_order_acquire) == 0;
}

namespace {
ThreadPool::WaitFigures gWaits;
}

void JobHandle::Wait() const {
    if (Done())
        return;  // the pool may be gone by now: it drains before it goes
    const auto start = std::chrono::steady_clock::now();
    state_->pool->Wait(*state_);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ++gWaits.count;
    gWaits.longestMs = std::max(gWaits.longestMs, ms);
}

ThreadPool::WaitFigures ThreadPool::Waits() {
    return gWaits;
}

ThreadPool::ThreadPool(Mode mode, int workers)
    : state_(std::make_unique<State>(ResolveWorkers(workers))) {
    state_->mode = mode;
}

ThreadPool::~ThreadPool() {
    Drain();
    if (state_->arena)
        state_->arena->terminate();
}

ThreadPool& ThreadPool::Instance() {
    static ThreadPool pool(Mode::Real, [] {
        gInstanceMade.store(true);
        const int workers = ResolveWorkers(gInstanceWorkers);
        log::Info("Workers: {}", workers);
        return workers;
    }());
    return pool;
}

bool ThreadPool::SetInstanceWorkers(int workers) {
    if (gInstanceMade.load()) {
        log::Error("ThreadPool: the process pool is already running; {} workers not applied",
                   workers);
        return false;
    }
    gInstanceWorkers = workers;
    return true;
}

JobHandle ThreadPool::QueueItem(std::function<void()> work) {
    if (!work) {
        log::Error("ThreadPool: empty work item ignored");
        return {};
    }
    // An item queued by an item of this pool belongs to the same job; the running item keeps
    // the count above zero, so the job cannot be seen done in between.
    Job job = tCurrentJob && tCurrentJob->pool == this ? tCurrentJob->shared_from_this()
                                                       : std::make_shared<JobHandle::State>(this);
    job->remaining.fetch_add(1, std::memory_order_relaxed);
    JobHandle handle(job);
    {
        std::lock_guard lock(state_->mutex);
        if (state_->mode == Mode::Manual) {
            state_->manual.push_back(Item{std::move(work), std::move(job)});
            return handle;
        }
        if (state_->arena) {
            // Counted before it is handed over, so an item that queues another keeps Drain
            // waiting until the child has run too.
            ++state_->inFlight;
        }
    }
    if (state_->arena) {
        state_->arena->enqueue(ArenaTask{state_.get(), Item{std::move(work), std::move(job)}});
        return handle;
    }
    // No workers: the item runs here and now, and what it queues runs right after it.
    if (tInlineLater) {
        tInlineLater->push_back(Item{std::move(work), std::move(job)});
        return handle;
    }
    std::deque<Item> later;
    tInlineLater = &later;
    later.push_back(Item{std::move(work), std::move(job)});
    while (!later.empty()) {
        Item next = std::move(later.front());
        later.pop_front();
        RunItem(std::move(next.work), next.job.get());
        next.job->remaining.fetch_sub(1, std::memory_order_acq_rel);
    }
    tInlineLater = nullptr;
    return handle;
}

void ThreadPool::Drain() {
    if (tItemDepth > 0) {
        log::Error("ThreadPool::Drain called from a work item; it would wait for itself");
        return;
    }
    while (RunNext()) {
    }
    std::unique_lock lock(state_->mutex);
    state_->idle.wait(lock, [this] { return state_->inFlight == 0; });
}

void ThreadPool::Wait(const JobHandle::State& job) {
    if (tItemDepth > 0) {
        log::Error("JobHandle::Wait called from a work item; it would wait for itself");
        return;
    }
    auto done = [&job] { return job.remaining.load(std::memory_order_acquire) == 0; };
    while (!done()) {
        Item item;
        {
            std::unique_lock lock(state_->mutex);
            if (state_->mode == Mode::Real) {
                state_->idle.wait(lock, done);
                return;
            }
            auto it =
                std::find_if(state_->manual.begin(), state_->manual.end(),
                             [&job](const Item& waiting) { return waiting.job.get() == &job; });
            if (it == state_->manual.end()) {
                log::Error("JobHandle::Wait: the job has items that are not waiting in this pool");
                return;
            }
            item = std::move(*it);
            state_->manual.erase(it);
        }
        // Run outside the lock: the item may queue more items, of this job or others.
        RunItem(std::move(item.work), item.job.get());
        state_->Finished(*item.job, /*counted=*/false);
    }
}

void ThreadPool::SetMode(Mode mode) {
    Drain();
    std::lock_guard lock(state_->mutex);
    state_->mode = mode;
}

ThreadPool::Mode ThreadPool::GetMode() const {
    std::lock_guard lock(state_->mutex);
    return state_->mode;
}

int ThreadPool::WorkerCount() const {
    return state_->workers;
}

std::size_t ThreadPool::Unfinished() const {
    std::lock_guard lock(state_->mutex);
    return state_->inFlight + state_->manual.size();
}

std::size_t ThreadPool::Pending() const {
    std::lock_guard lock(state_->mutex);
    return state_->manual.size();
}

bool ThreadPool::RunNext() {
    return RunAt(0);
}

bool ThreadPool::RunAt(std::size_t index) {
    Item item;
    {
        std::lock_guard lock(state_->mutex);
        if (index >= state_->manual.size())
            return false;
        item = std::move(state_->manual[index]);
        state_->manual.erase(state_->manual.begin() + static_cast<std::ptrdiff_t>(index));
    }
    // Run outside the lock: the item may queue more items.
    RunItem(std::move(item.work), item.job.get());
    state_->Finished(*item.job, /*counted=*/false);
    return true;
}

std::size_t ThreadPool::RunAll() {
    std::size_t ran = 0;
    while (RunNext()) ++ran;
    return ran;
}

}  // namespace sd
