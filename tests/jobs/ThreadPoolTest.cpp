/*
 * Exercises ThreadPool in its two modes. In Real mode items run on workers, or on the queuing
 * thread when there are none, so tests wait with Drain, with a job's handle or by polling a flag
 * before they read results. In Manual mode items sit in a queue until the test runs them, which
 * makes order and refusals exact. Items queued by a running item belong to that item's job, and
 * both Drain and Wait cover them. Tests that use the shared instance must leave it in Real mode.
 */
#include "platform/jobs/ThreadPool.h"

#include "platform/core/Log.h"
#include "platform/jobs/CompletionFlag.h"
#include "platform/jobs/Countdown.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace sd {
namespace {

// The shape of a collider job: many items over plain data, the last one finishes the job.
struct ColliderJob {
    std::vector<int> results;
    // Counts how often the finishing callback ran; more than once would mean that two items both
    // took themselves for the last.
    std::atomic<int> callbacks{0};
    CompletionFlag finished;
    // Declared after the members its callback uses, so they are built before it and destroyed
    // after it. The callback holds this, so a job must stay at one address while items run.
    Countdown left;

    explicit ColliderJob(int items)
        : results(static_cast<std::size_t>(items), 0), left(items, [this] {
              callbacks.fetch_add(1, std::memory_order_relaxed);
              finished.Set();
          }) {}

    void DivideOne(int i) {
        results[static_cast<std::size_t>(i)] = i * 2;  // plain data, one writer per entry
        // Signal comes after the write: the last one finishes the job, and by then the results
        // must be in place.
        left.Signal();
    }
};

TEST(ThreadPool, ManyItemsFinishAndTheLastOneFinishesTheJobOnce) {
    ThreadPool pool(ThreadPool::Mode::Real, 4);
    constexpr int kItems = 5000;
    ColliderJob job(kItems);
    for (int i = 0; i < kItems; ++i) {
        pool.Queue([&job](int index) { job.DivideOne(index); }, i);
    }
    // The main thread polls the flag as the slicer's frame step does, with no lock.
    for (int spins = 0; !job.finished.IsSet() && spins < 20000; ++spins) {
        // Up to 20000 sleeps of 500 microseconds give the job at least 10 seconds, so a lost item
        // fails the test instead of hanging it.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    ASSERT_TRUE(job.finished.IsSet());
    for (int i = 0; i < kItems; ++i) ASSERT_EQ(job.results[static_cast<std::size_t>(i)], i * 2);
    // The flag is set from inside the last item, which may still be returning. Drain waits for it
    // to leave before the job is destroyed.
    pool.Drain();
    EXPECT_EQ(job.callbacks.load(), 1);
    EXPECT_TRUE(job.left.Done());
}

struct Counter {
    std::atomic<int> hits{0};
};
void Hit(Counter* counter) {
    counter->hits.fetch_add(1);
}

TEST(ThreadPool, FunctionPointerWithObjectArgument) {
    ThreadPool pool(ThreadPool::Mode::Real, 2);
    Counter counter;
    for (int i = 0; i < 100; ++i) pool.Queue(&Hit, &counter);
    pool.Drain();
    EXPECT_EQ(counter.hits.load(), 100);
}

TEST(ThreadPool, DrainWaitsForItemsQueuedByItems) {
    ThreadPool pool(ThreadPool::Mode::Real, 2);
    std::atomic<int> leaves{0};
    for (int i = 0; i < 8; ++i) {
        pool.Queue([&pool, &leaves] {
            // The pause makes it likely that Drain is already waiting when the inner items are
            // queued. Eight items queue eight each, giving 64.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            for (int j = 0; j < 8; ++j) pool.Queue([&leaves] { leaves.fetch_add(1); });
        });
    }
    pool.Drain();
    EXPECT_EQ(leaves.load(), 64);
}

TEST(ThreadPool, ShutdownRunsEverythingQueued) {
    // Declared outside the block so that it outlives the pool, whose destructor has to finish the
    // queued items; nothing here calls Drain.
    std::atomic<int> ran{0};
    {
        ThreadPool pool(ThreadPool::Mode::Real, 2);
        for (int i = 0; i < 50; ++i) {
            pool.Queue([&ran] {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                ran.fetch_add(1);
            });
        }
    }
    EXPECT_EQ(ran.load(), 50);
}

TEST(ThreadPool, ThrowingItemIsLoggedAndTheRestStillRun) {
    log::Capture cap;
    ThreadPool pool(ThreadPool::Mode::Real, 2);
    std::atomic<int> ran{0};
    // The exception must stop at the worker: one that escaped a thread would end the program.
    pool.Queue([] { throw std::runtime_error("bad triangle"); });
    for (int i = 0; i < 10; ++i) pool.Queue([&ran] { ran.fetch_add(1); });
    pool.Drain();
    EXPECT_EQ(ran.load(), 10);
    EXPECT_EQ(cap.Count(log::Level::Error, "Work item failed: bad triangle"), 1);
}

TEST(ThreadPool, SizedToTheMachine) {
    ThreadPool pool;
    EXPECT_GE(pool.WorkerCount(), 1);
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1.
    EXPECT_LE(pool.WorkerCount(),
              static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    EXPECT_EQ(&ThreadPool::Instance(), &ThreadPool::Instance());
    EXPECT_EQ(ThreadPool::Instance().GetMode(), ThreadPool::Mode::Real);
}

TEST(ThreadPool, ManualItemsWaitAndRunInTheOrderTheTestPicks) {
    ThreadPool pool(ThreadPool::Mode::Manual);
    std::vector<int> order;
    for (int i = 0; i < 4; ++i) pool.Queue([&order](int v) { order.push_back(v); }, i);
    EXPECT_EQ(pool.Pending(), 4u);
    EXPECT_TRUE(order.empty());

    EXPECT_TRUE(pool.RunAt(2));  // items 0, 1, 3 remain
    EXPECT_TRUE(pool.RunNext());
    // Items 1 and 3 are left, at indexes 0 and 1, so index 2 runs nothing and returns false.
    EXPECT_FALSE(pool.RunAt(2));
    EXPECT_EQ(pool.Pending(), 2u);
    EXPECT_EQ(order, (std::vector<int>{2, 0}));

    // An item that queues another: Drain runs both, in queue order, on this thread.
    pool.Queue([&] { pool.Queue([&order] { order.push_back(9); }); });
    pool.Drain();
    EXPECT_EQ(order, (std::vector<int>{2, 0, 1, 3, 9}));
    EXPECT_EQ(pool.Pending(), 0u);
    EXPECT_FALSE(pool.RunNext());
}

TEST(ThreadPool, SwitchingTheProcessPoolToManualAndBack) {
    ThreadPool& pool = ThreadPool::Instance();
    // This is the shared pool, so the test has to end in Real mode; other tests expect workers
    // there.
    pool.SetMode(ThreadPool::Mode::Manual);
    int ran = 0;
    pool.Queue([&ran] { ++ran; });
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(pool.RunAll(), 1u);
    EXPECT_EQ(ran, 1);

    pool.Queue([&ran] { ++ran; });
    pool.SetMode(ThreadPool::Mode::Real);  // drains the waiting item first
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(pool.GetMode(), ThreadPool::Mode::Real);
}

TEST(ThreadPool, DrainFromInsideAnItemIsRefused) {
    log::Capture cap;
    ThreadPool pool(ThreadPool::Mode::Manual);
    // Drain inside an item would wait for that very item to end, so it is refused with an error
    // and the call returns.
    pool.Queue([&pool] { pool.Drain(); });
    pool.RunNext();
    EXPECT_EQ(cap.Count(log::Level::Error, "Drain called from a work item"), 1);
}

TEST(ThreadPool, WaitingForOneJobRunsOnlyItsItemsOnTheManualBackEnd) {
    ThreadPool pool(ThreadPool::Mode::Manual);
    std::vector<std::string> order;
    pool.Queue([&order] { order.push_back("other"); });
    JobHandle cut = pool.Queue([&] {
        order.push_back("cut");
        // Queued by the cut's item: part of the cut's job.
        pool.Queue([&order] { order.push_back("cut piece"); });
    });
    pool.Queue([&order] { order.push_back("later"); });
    EXPECT_FALSE(cut.Done());

    // Wait runs the cut and the piece it queued, passing over "other" although that was queued
    // earlier.
    cut.Wait();
    EXPECT_TRUE(cut.Done());
    EXPECT_EQ(order, (std::vector<std::string>{"cut", "cut piece"}));
    EXPECT_EQ(pool.Pending(), 2u);  // the other jobs still wait for the test
    pool.RunAll();
    EXPECT_EQ(order, (std::vector<std::string>{"cut", "cut piece", "other", "later"}));

    // A handle with no job behind it counts as done, and waiting on it returns at once.
    JobHandle none;
    EXPECT_TRUE(none.Done());
    none.Wait();
}

TEST(ThreadPool, WaitingForOneJobOnWorkersIncludesTheItemsItQueued) {
    // The stuck job holds one of the three workers until released, which leaves two for the cut
    // and its pieces.
    ThreadPool pool(ThreadPool::Mode::Real, 3);
    std::atomic<bool> release{false};
    // A job that never ends until released: Wait must not wait for it.
    JobHandle stuck = pool.Queue([&release] {
        while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    std::atomic<int> pieces{0};
    JobHandle cut = pool.Queue([&] {
        for (int i = 0; i < 50; ++i)
            pool.Queue([&pieces] {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                pieces.fetch_add(1);
            });
    });
    cut.Wait();
    EXPECT_EQ(pieces.load(), 50);
    EXPECT_FALSE(stuck.Done());
    // Needed before the pool goes out of scope, since its destructor finishes queued work and this
    // item would never end.
    release.store(true);
    stuck.Wait();
    EXPECT_TRUE(stuck.Done());
}

TEST(ThreadPool, WithoutWorkersEveryItemRunsOnTheQueuingThreadAtOnce) {
    ThreadPool pool(ThreadPool::Mode::Real, 0);
    EXPECT_EQ(pool.WorkerCount(), 0);
    const auto main = std::this_thread::get_id();
    std::vector<int> order;
    int depth = 0;
    JobHandle job = pool.Queue([&] {
        ++depth;
        order.push_back(1);
        // Runs after this item, not inside it.
        pool.Queue([&] {
            // Records 0 if the outer item has already lowered depth, and would record 1 if this
            // ran nested inside it. The expected order 1, 2, 0 shows it ran afterwards.
            order.push_back(depth);
            EXPECT_EQ(std::this_thread::get_id(), main);
        });
        order.push_back(2);
        --depth;
    });
    // With no workers, Queue returns after the item and what it queued have run, so the handle is
    // already done.
    EXPECT_TRUE(job.Done());
    EXPECT_EQ(order, (std::vector<int>{1, 2, 0}));
    pool.Drain();
}

TEST(ThreadPool, WaitFromInsideAnItemIsRefused) {
    log::Capture cap;
    ThreadPool pool(ThreadPool::Mode::Manual);
    JobHandle other = pool.Queue([] {});
    pool.Queue([&other] { other.Wait(); });
    // Index 1 is the waiting item. The one it waits for stays queued at index 0, so a refused Wait
    // leaves it not done.
    pool.RunAt(1);
    EXPECT_EQ(cap.Count(log::Level::Error, "Wait called from a work item"), 1);
    EXPECT_FALSE(other.Done());
}

TEST(ThreadPool, TheProcessPoolIsSizedOnlyBeforeItsFirstUse) {
    log::Capture cap;
    (void)ThreadPool::Instance();
    // The call above made sure the pool exists, so its size is fixed: the request returns false
    // and logs an error.
    EXPECT_FALSE(ThreadPool::SetInstanceWorkers(2));
    EXPECT_EQ(cap.Count(log::Level::Error, "already running"), 1);
}

}  // namespace
}  // namespace sd
