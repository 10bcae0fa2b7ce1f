// Listeners that add and remove listeners while the event runs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Event.h"

namespace sd::test {
namespace {

TEST(EventTest, RemovedDuringInvokeIsNotCalledAndAddedWaitsForTheNextInvoke) {
    Event<int> ev;
    std::vector<std::string> calls;
    ListenerId second = 0, third = 0, added = 0;
    ev.AddListener([&](int n) {
        calls.push_back("first " + std::to_string(n));
        ev.RemoveListener(third);  // later in this pass: not called
        if (!added)
            added = ev.AddListener([&](int m) { calls.push_back("added " + std::to_string(m)); });
    });
    second = ev.AddListener([&](int n) {
        calls.push_back("second " + std::to_string(n));
        ev.RemoveListener(second);  // itself, while it runs
    });
    third = ev.AddListener([&](int n) { calls.push_back("third " + std::to_string(n)); });
    EXPECT_EQ(ev.ListenerCount(), 3u);

    ev.Invoke(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "second 1"}));
    EXPECT_EQ(ev.ListenerCount(), 2u);  // first and the one it added

    calls.clear();
    ev.Invoke(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 2", "added 2"}));
    EXPECT_FALSE(ev.RemoveListener(third));
}

TEST(EventTest, NestedInvokeAndRemoveAllDuringInvoke) {
    Event<> ev;
    int outer = 0, inner = 0, last = 0;
    ev.AddListener([&] {
        if (++outer == 1)
            ev.Invoke();  // re-entered once
    });
    ev.AddListener([&] {
        ++inner;
        if (inner == 2)
            ev.RemoveAllListeners();
    });
    ev.AddListener([&] { ++last; });
    ev.Invoke();
    // The nested pass calls all three; back in the outer pass the second clears the list,
    // so the third is not called again.
    EXPECT_EQ(outer, 2);
    EXPECT_EQ(inner, 2);
    EXPECT_EQ(last, 1);
    EXPECT_EQ(ev.ListenerCount(), 0u);
    ev.Invoke();
    EXPECT_EQ(outer, 2);
}

/// A listener that counts how often it is copied.
struct Counted {
    int* copies;
    int* calls;
    Counted(int* c, int* n) : copies(c), calls(n) {}
    Counted(const Counted& o) : copies(o.copies), calls(o.calls) { ++*copies; }
    Counted(Counted&&) noexcept = default;
    void operator()() const { ++*calls; }
};

TEST(EventTest, InvokeDoesNotCopyTheListeners) {
    Event<> ev;
    int copies = 0, calls = 0;
    for (int i = 0; i < 4; ++i) ev.AddListener(Counted(&copies, &calls));
    copies = 0;
    for (int i = 0; i < 10; ++i) ev.Invoke();
    EXPECT_EQ(calls, 40);
    EXPECT_EQ(copies, 0);
}

}  // namespace
}  // namespace sd::test
