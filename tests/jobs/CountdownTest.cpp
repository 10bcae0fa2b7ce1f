/*
 * Checks a counter for jobs made of several parts: each signal lowers it, and the one that reaches
 * zero returns true and runs the callback.
 */
#include "platform/jobs/Countdown.h"

#include "platform/core/Log.h"

#include <gtest/gtest.h>

namespace sd {
namespace {

TEST(Countdown, OnlyTheCallThatReachesZeroFinishes) {
    int fired = 0;
    Countdown left(3, [&fired] { ++fired; });
    EXPECT_FALSE(left.Signal());
    EXPECT_FALSE(left.Signal());
    EXPECT_EQ(left.Remaining(), 1);
    EXPECT_TRUE(left.Signal());
    EXPECT_TRUE(left.Done());
    EXPECT_EQ(fired, 1);

    log::Capture cap;
    EXPECT_FALSE(left.Signal());  // a stray extra signal must not finish the job twice
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(left.Remaining(), 0);
    EXPECT_EQ(cap.Count(log::Level::Error, "Countdown signalled more often"), 1);
}

TEST(Countdown, EmptyJobIsDoneAtOnceWithoutItsCallback) {
    int fired = 0;
    Countdown none(0, [&fired] { ++fired; });
    // A count below zero starts out done, just like zero, and the callback may be left out.
    Countdown negative(-2);
    EXPECT_TRUE(none.Done());
    EXPECT_TRUE(negative.Done());
    EXPECT_EQ(fired, 0);
}

}  // namespace
}  // namespace sd
