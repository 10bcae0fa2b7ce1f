// Object ids stay unique when objects are made on several workers at once.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/core/Object.h"
#include "platform/jobs/ThreadPool.h"

namespace sd::test {
namespace {

// Adds nothing to Object, so that making one exercises little but the id source.
struct PlainAsset : Object {};

TEST(ObjectTest, IdsMadeOnWorkersAtOnceAreUnique) {
    constexpr int kItems = 8;
    constexpr int kPerItem = 20000;
    // Sized in full before anything is queued: each item keeps a pointer to its own list in here,
    // and growing the outer vector would move the lists away.
    std::vector<std::vector<std::uint64_t>> ids(kItems);
    {
        ThreadPool pool(ThreadPool::Mode::Real, 4);
        for (auto& out : ids) {
            pool.Queue(
                [](std::vector<std::uint64_t>* list) {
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
    // Equal ids would stand side by side after the sort, so finding no adjacent pair clears all 8
    // * 20000 = 160000 of them.
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
}

}  // namespace
}  // namespace sd::test
