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
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>

namespace sd {
namespace {

// Set while this thread runs a work item, so a Drain from inside an item (which would wait
// for itself forever) is caught.
thread_local int tItemDepth = 0;

int MachineWorkers() {
    // The main thread keeps a core of its own for the frame; the rest cut meshes.
    return std::max(1, tbb::info::default_concurrency() - 1);
}

// Runs one item; it is destroyed here, before the pool counts it finished, so whatever it
// holds is released before a Drain returns. A throwing item must not take the worker (or,
// in TBB, the process) down: it is logged and counts as run.
void RunItem(std::function<void()> work) {
    ++tItemDepth;
    try {
        work();
    } catch (const std::exception& e) {
        log::Error("Work item failed: {}", e.what());
    } catch (...) {
        log::Error("Work item failed with an unknown exception");
    }
    --tItemDepth;
}

// What Drain waits on; the arena's tasks report to it.
struct Tracker {
    mutable std::mutex mutex;
    std::condition_variable idle;
    std::size_t inFlight = 0;  // real items queued and not yet finished

    void Finished() {
        std::lock_guard lock(mutex);
        // Notified under the lock: once Drain sees zero the pool may be destroyed, so this
        // thread must be done with the condition variable before Drain can wake.
        if (--inFlight == 0)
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
    mutable std::function<void()> work;

    ArenaTask(Tracker* owner, std::function<void()> item) : state(owner), work(std::move(item)) {
        Publish();
    }
    ArenaTask(ArenaTask&& other) noexcept
        : TsanHandOver(), state(other.state), work(std::move(other.work)) {
        Publish();
    }

    void operator()() const {
        Receive();
        RunItem(std::move(work));
        state->Finished();
    }
};

}  // namespace

struct ThreadPool::State : Tracker {
    Mode mode = Mode::Real;
    int workers = 1;
    std::deque<std::function<void()>> manual;  // manual items waiting for the test
    tbb::task_arena arena;

    explicit State(int workerCount)
        : workers(workerCount), arena(workerCount, /*reserved_for_masters=*/0) {}
};

ThreadPool::ThreadPool(Mode mode, int workers)
    : state_(std::make_unique<State>(workers > 0 ? workers : MachineWorkers())) {
    state_->mode = mode;
}

ThreadPool::~ThreadPool() {
    Drain();
    state_->arena.terminate();
}

ThreadPool& ThreadPool::Instance() {
    static ThreadPool pool;
    return pool;
}

void ThreadPool::QueueItem(std::function<void()> work) {
    if (!work) {
        log::Error("ThreadPool: empty work item ignored");
        return;
    }
    {
        std::lock_guard lock(state_->mutex);
        if (state_->mode == Mode::Manual) {
            state_->manual.push_back(std::move(work));
            return;
        }
        // Counted before it is handed over, so an item that queues another keeps Drain
        // waiting until the child has run too.
        ++state_->inFlight;
    }
    state_->arena.enqueue(ArenaTask{state_.get(), std::move(work)});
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

std::size_t ThreadPool::Pending() const {
    std::lock_guard lock(state_->mutex);
    return state_->manual.size();
}

bool ThreadPool::RunNext() {
    return RunAt(0);
}

bool ThreadPool::RunAt(std::size_t index) {
    std::function<void()> work;
    {
        std::lock_guard lock(state_->mutex);
        if (index >= state_->manual.size())
            return false;
        work = std::move(state_->manual[index]);
        state_->manual.erase(state_->manual.begin() + static_cast<std::ptrdiff_t>(index));
    }
    // Run outside the lock: the item may queue more items.
    RunItem(std::move(work));
    return true;
}

std::size_t ThreadPool::RunAll() {
    std::size_t ran = 0;
    while (RunNext()) ++ran;
    return ran;
}

}  // namespace sd
