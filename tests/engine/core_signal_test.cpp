// The listener list: the order handlers are called in, and what a handler may do to the list
// while the event is being raised.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/signal.hpp"
#define ALLOC_COUNTER_ELSEWHERE  // physics_test.cpp defines operator new
#include "tests/support/alloc_counter.hpp"

namespace {

struct Log {
    std::vector<std::string> calls;
    // The closure copies the name but keeps a pointer to this Log, so the Log must stay in place
    // while handlers can run. Note("a") raised with 1 records "a1".
    auto Note(std::string name) {
        return [this, name](int v) { calls.push_back(name + std::to_string(v)); };
    }
};

}  // namespace

TEST(Signal, HandlersAddedOrRemovedDuringARaiseTakeEffectFromTheNextOne) {
    base::Signal<int> signal;
    Log log;
    // Zero stands for "not added yet": the remover tests late against it, so a second raise does
    // not add another late handler.
    base::Signal<int>::Id b = 0, late = 0;
    signal.Add(log.Note("a"));
    signal.Add([&](int v) {
        log.calls.push_back("remover" + std::to_string(v));
        signal.Remove(b);  // not called any more, not even in this raise
        if (!late) late = signal.Add(log.Note("late"));  // first called next time
    });
    b = signal.Add(log.Note("b"));
    // The handler captures self by reference before it is initialised, which works because it is
    // first called in Raise, after Add has returned.
    const base::Signal<int>::Id self = signal.Add([&](int v) {
        log.calls.push_back("once" + std::to_string(v));
        signal.Remove(self);  // removes itself while it runs
    });
    signal.Raise(1);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"a1", "remover1", "once1"}));
    // Five handlers were added in all; b and the one that removes itself are gone.
    EXPECT_EQ(signal.size(), 3u) << "a, the remover and the late one";
    log.calls.clear();
    signal.Raise(2);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"a2", "remover2", "late2"}));
}

TEST(Signal, ARaiseInsideARaiseAndACopyMadeDuringOneSeeTheLiveHandlers) {
    base::Signal<int> signal;
    Log log;
    std::vector<base::Signal<int>> copies;
    base::Signal<int>::Id gone = 0;
    signal.Add([&](int v) {
        // Only the outer raise enters here; the nested one passes 2, which ends the recursion.
        if (v == 1) {
            signal.Remove(gone);
            signal.Raise(2);  // nested: the removed handler is skipped here too
            copies.push_back(signal);
        }
    });
    gone = signal.Add(log.Note("gone"));
    signal.Add(log.Note("kept"));
    signal.Raise(1);
    // The nested raise runs to its end before the outer one reaches "kept", so 2 is logged before
    // 1.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"kept2", "kept1"}));
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].size(), 2u);
    log.calls.clear();
    // The copied first handler still refers to the original signal; passing 3 skips its branch.
    copies[0].Raise(3);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"kept3"}));
    copies[0].Clear();
    EXPECT_EQ(copies[0].size(), 0u);
    EXPECT_EQ(signal.size(), 2u) << "a copy keeps a list of its own";
}

TEST(Signal, ASubscriptionRemovesItsHandlerAndRaisingAllocatesNothing) {
    base::Signal<int> signal;
    Log log;
    {
        base::Subscription sub = signal.Subscribe(log.Note("sub"));
        signal.Add(log.Note("plain"));
        signal.Raise(1);
        EXPECT_EQ(log.calls.size(), 2u);
    }
    log.calls.clear();
    int seen = 0;
    base::Signal<int> quiet;
    // These handlers only add to an int, so an allocation counted below would come from raising
    // itself.
    quiet.Add([&](int v) { seen += v; });
    quiet.Add([&](int v) { seen += 10 * v; });
    ASSERT_TRUE(alloc_counter::hooked);
    {
        alloc_counter::Counting counting(alloc_counter::Threads::This);
        quiet.Raise(1);
        quiet.Raise(2);
    }
    EXPECT_EQ(alloc_counter::allocations.load(), 0u);
    // Raise(1) adds 1 + 10 and Raise(2) adds 2 + 20.
    EXPECT_EQ(seen, 33);
    signal.Raise(2);
    EXPECT_EQ(signal.size(), 1u);
}
