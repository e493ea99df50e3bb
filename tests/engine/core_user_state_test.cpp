/*
 * Checks that a world makes its user state on first request, returns the same object afterwards
 * and destroys it with itself, and that two worlds share nothing.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/world.hpp"

namespace {

struct Counter {
    static inline int alive = 0;
    int value = 7;
    Counter() { ++alive; }
    ~Counter() { --alive; }
};

struct Other {};

TEST(UserState, MadeOnFirstUseKeptAndDestroyedWithTheWorld) {
    {
        engine::World world;
        EXPECT_TRUE(world.userState().empty());
        Counter& c = world.userState().Get<Counter>();
        EXPECT_EQ(c.value, 7);
        c.value = 9;
        EXPECT_EQ(&world.userState().Get<Counter>(), &c);
        EXPECT_EQ(world.userState().Get<Counter>().value, 9);
        EXPECT_EQ(Counter::alive, 1);
        // The state already holds a Counter by now, so a request for another type is refused with
        // an exception.
        EXPECT_THROW(world.userState().Get<Other>(), std::logic_error);
    }
    EXPECT_EQ(Counter::alive, 0);
}

TEST(UserState, EachWorldHasItsOwn) {
    engine::World a;
    a.userState().Get<Counter>().value = 1;
    engine::World b;
    EXPECT_EQ(b.userState().Get<Counter>().value, 7);
    EXPECT_EQ(a.userState().Get<Counter>().value, 1);
}

}  // namespace
