// What workers may and may not do with engine objects.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "CoreFixture.h"
#include "platform/core/Object.h"
#include "platform/jobs/ThreadPool.h"

namespace sd::test {
namespace {

struct PlainAsset : Object {};

TEST(ObjectTest, IdsMadeOnWorkersAtOnceAreUnique) {
    constexpr int kItems = 8;
    constexpr int kPerItem = 20000;
    // Every item appends to a list of its own, so the workers share no container and need no lock
    // here.
    std::vector<std::vector<std::uint64_t>> ids(kItems);
    {
        ThreadPool pool(ThreadPool::Mode::Real, 4);
        for (auto& out : ids) {
            pool.Queue(
                [](std::vector<std::uint64_t>* list) {
                    // Each object is gone by the end of its statement, so the check also catches
                    // an id handed out again after its owner died.
                    for (int i = 0; i < kPerItem; ++i)
                        list->push_back(PlainAsset().GetInstanceID());
                },
                &out);
        }
        pool.Drain();
    }
    std::vector<std::uint64_t> all;
    for (auto& list : ids) all.insert(all.end(), list.begin(), list.end());
    ASSERT_EQ(all.size(), static_cast<std::size_t>(kItems * kPerItem));
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
}

#ifndef NDEBUG
// Builds with asserts (dev, debug) stop at the first engine call made from a worker.
TEST_F(CoreTest, SceneCallsFromAWorkerAssert) {
    // In this style the child process starts the test program afresh and runs only this test,
    // instead of carrying on from a fork, which is unreliable once threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    GameObject* go = GameObject::Create("Shared");
    // The pool is made inside the block so that its worker lives in the child process, the one
    // that has to die.
    EXPECT_DEATH(
        {
            ThreadPool pool(ThreadPool::Mode::Real, 1);
            pool.Queue([go] { go->SetActive(false); });
            pool.Drain();
        },
        "main thread only");
}
#endif

}  // namespace
}  // namespace sd::test
