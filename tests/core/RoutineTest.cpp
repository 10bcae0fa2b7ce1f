/*
 * Runs coroutines on a Behaviour and checks when they resume and what ends them. Runner supplies
 * small routines that leave their traces in log or ticks, and the fixture puts one Runner on an
 * active object. A routine runs up to its first wait inside StartRoutine; after that it moves on
 * only as the test steps the world. The frame numbers in the log therefore show exactly when each
 * wait ended.
 */
#include "CoreFixture.h"
#include "platform/core/Log.h"

#include <limits>

namespace sd::test {
namespace {

class Runner : public Behaviour {
public:
    std::vector<std::string> log;
    int ticks = 0;

    Routine Ticker() {
        for (;;) {
            co_await NextFrame{};
            ++ticks;
        }
    }
    Routine WaitGame(double s) {
        co_await Seconds{s};
        log.push_back("game@" + std::to_string(Time::frameCount));
    }
    Routine WaitReal(double s) {
        co_await RealSeconds{s};
        log.push_back("real@" + std::to_string(Time::frameCount));
    }
    // Logs both the frame it resumed in and how many fixed steps passed during the wait, so a
    // wake-up without a step would show as "after 0".
    Routine WaitStep() {
        std::int64_t before = Time::fixedStepCount;
        co_await NextPhysicsStep{};
        log.push_back("step@" + std::to_string(Time::frameCount) + " after " +
                      std::to_string(Time::fixedStepCount - before));
    }
    Routine Inner() {
        log.push_back("inner-start");
        co_await NextFrame{};
        log.push_back("inner-end");
    }
    // Awaiting Inner suspends this routine until Inner has run to its end, including the frame
    // Inner waits for.
    Routine Outer() {
        log.push_back("outer-start");
        co_await Inner();
        log.push_back("outer-end");
    }
    Routine ZeroLoop() {
        for (;;) {
            co_await Seconds{0};
            ++ticks;
        }
    }
    // Handle of the StopsItself routine, filled in by the test once StartRoutine returns. The
    // routine waits a frame before reading it, as the handle does not exist yet during its first
    // stretch.
    RoutineHandle self;
    Routine StopsItself() {
        co_await NextFrame{};
        log.push_back("before");
        // Stopping the running routine does not cut it off here: it goes on to its next wait and
        // is not resumed from there.
        StopRoutine(self);
        co_await NextFrame{};
        log.push_back("never");
    }
};

class RoutineTest : public CoreTest {
protected:
    RoutineTest() {
        TypeRegistry::Get().Add<Runner, Behaviour>("Runner");
        go = GameObject::Create("R");
        runner = go->AddComponent<Runner>();
    }
    GameObject* go;
    Runner* runner;
};

TEST_F(RoutineTest, StopsOnDeactivationButNotOnDisablingTheComponent) {
    runner->StartRoutine(runner->Ticker());
    world.StepFrames(2);
    EXPECT_EQ(runner->ticks, 2);
    runner->SetEnabled(false);
    world.StepFrames(2);
    // Disabling the component leaves the routine running: two more frames bring 2 ticks to 4.
    EXPECT_EQ(runner->ticks, 4);
    EXPECT_EQ(world.RoutineCount(), 1);
    go->SetActive(false);
    EXPECT_EQ(world.RoutineCount(), 0);
    go->SetActive(true);
    world.StepFrames(2);
    // Activating the object again does not bring its routines back, so the count stays at 4.
    EXPECT_EQ(runner->ticks, 4);
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectWarnsAndDoesNothing) {
    go->SetActive(false);
    log::Capture cap;
    RoutineHandle h = runner->StartRoutine(runner->Ticker());
    EXPECT_FALSE(h);
    EXPECT_EQ(cap.CountLevel(log::Level::Warning), 1);
    EXPECT_EQ(world.RoutineCount(), 0);
}

TEST_F(RoutineTest, SecondsFollowTimeScaleAndRealSecondsDoNot) {
    ASSERT_TRUE(Time::SetTimeScale(0.5f));
    runner->StartRoutine(runner->WaitGame(0.1));  // 0.1 game s = 0.2 real s = 10 frames
    runner->StartRoutine(runner->WaitReal(0.1));  // 5 frames
    world.StepFrames(12);
    // The real wait was started second but ends first: with frames of 0.02 s it needs 0.1 / 0.02 =
    // 5 frames, and the game wait at half speed needs 10.
    EXPECT_EQ(runner->log, (std::vector<std::string>{"real@5", "game@10"}));
}

TEST_F(RoutineTest, ATimeScaleBelowZeroOrNotFiniteIsRefused) {
    ASSERT_TRUE(Time::SetTimeScale(0.5f));
    // A fresh capture for each value means each refusal must log its own single error, and the
    // scale set before must survive it.
    for (float bad :
         {-0.1f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        log::Capture cap;
        EXPECT_FALSE(Time::SetTimeScale(bad));
        EXPECT_EQ(cap.CountLevel(log::Level::Error), 1);
        EXPECT_EQ(Time::timeScale(), 0.5f);
    }
    double before = Time::time;
    world.StepFrames(3);
    // Three frames of 0.02 s at the kept scale of 0.5 give 3 * 0.02 * 0.5 = 0.03 s.
    EXPECT_NEAR(Time::time - before, 0.03, 1e-9);  // game time kept running forwards
    EXPECT_TRUE(Time::SetTimeScale(0.0f));         // a pause is fine
}

TEST_F(RoutineTest, NextPhysicsStepWaitsAcrossFramesWithoutSteps) {
    runner->StartRoutine(runner->WaitStep());
    // 0.005 s frames against 0.02 s steps: the first step comes in frame 4.
    for (int i = 0; i < 5; ++i) world.Step(0.005f);
    ASSERT_EQ(runner->log.size(), 1u);
    // Four frames of 0.005 s add up to the 0.02 s one step needs, so the wait ends in frame 4 with
    // one step counted.
    EXPECT_EQ(runner->log[0], "step@4 after 1");
}

TEST_F(RoutineTest, NestedRoutineRunsToItsEndFirst) {
    runner->StartRoutine(runner->Outer());
    EXPECT_EQ(runner->log, (std::vector<std::string>{"outer-start", "inner-start"}));
    // One frame is enough for both: Outer goes on in the same frame in which Inner ends, without a
    // further wait.
    world.Step();
    EXPECT_EQ(runner->log,
              (std::vector<std::string>{"outer-start", "inner-start", "inner-end", "outer-end"}));
    EXPECT_EQ(world.RoutineCount(), 0);
}

// A wait of zero still has to suspend until the next frame. Were it to finish at once, ZeroLoop
// would spin for ever inside StartRoutine.
TEST_F(RoutineTest, ZeroSecondWaitResumesOncePerFrame) {
    runner->StartRoutine(runner->ZeroLoop());
    EXPECT_EQ(runner->ticks, 0);
    world.StepFrames(3);
    EXPECT_EQ(runner->ticks, 3);
}

TEST_F(RoutineTest, ARoutineMayStopItself) {
    runner->self = runner->StartRoutine(runner->StopsItself());
    world.StepFrames(3);
    EXPECT_EQ(runner->log, (std::vector<std::string>{"before"}));
    EXPECT_EQ(world.RoutineCount(), 0);
}

TEST_F(RoutineTest, StopRoutineFreesOneAndLeavesTheOthers) {
    RoutineHandle a = runner->StartRoutine(runner->Ticker());
    runner->StartRoutine(runner->Ticker());
    runner->StopRoutine(a);
    EXPECT_EQ(world.RoutineCount(), 1);
    world.StepFrames(1);
    // Only the second Ticker is left, so one frame adds one tick, not two.
    EXPECT_EQ(runner->ticks, 1);
    Object::Destroy(go);
    world.StepFrames(1);
    EXPECT_EQ(world.RoutineCount(), 0);
}

}  // namespace
}  // namespace sd::test
