// Named states, state-driven animation and timed sequences.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/state/ObjectStateAnimator.h"
#include "toolkit/state/ObjectStateController.h"
#include "toolkit/state/ObjectTimerController.h"
#include "toolkit/state/StateFixture.h"

namespace sd::test {
namespace {

using toolkit::ObjectStateAnimator;
using toolkit::ObjectStateController;
using toolkit::ObjectTimerController;

// Drives the state controller, the state animator and the timer through stepped frames and checks
// the order and timing of their callbacks. The helpers fill a component with states or sections,
// and their listeners append to a list of strings that the tests compare with the expected
// sequence. Those listeners hold references to objects local to a test, so these must outlive the
// last callback. Frames last 0.02 s, which is how the timer tests turn seconds into frame counts.
ObjectStateController* ThreeStates(GameObject* go, std::vector<std::string>& heard) {
    auto* c = go->AddComponent<ObjectStateController>();
    c->OnBeforeStateChange.AddListener(
        [&heard, c] { heard.push_back("before:" + c->StateName()); });
    for (const char* name : {"Off", "Low", "High"}) {
        c->States.push_back({name, {}});
        c->States.back().OnSelect.AddListener([&heard, name] { heard.push_back(name); });
    }
    return c;
}

TEST_F(StateTest, StateIndexClampsAndRunsBeforeThenSelect) {
    std::vector<std::string> heard;
    auto* c = ThreeStates(Make("Lever"), heard);
    c->SetStateIndex(7);
    EXPECT_EQ(c->stateIndex, 2);
    c->SetStateIndex(2);  // the current index: nothing
    c->SetStateIndex(-1);
    EXPECT_EQ(c->stateIndex, 0);
    // The "before" listener reads the name while the old state is still current, so each change
    // logs the state being left and then the one entered. The repeated 2 adds nothing.
    EXPECT_EQ(heard, (std::vector<std::string>{"before:Off", "High", "before:High", "Off"}));

    heard.clear();
    c->SelectPrevious();  // from 0 to the last
    EXPECT_EQ(c->StateName(), "High");
    c->SelectNext();
    EXPECT_EQ(c->stateIndex, 0);
    c->SetStateName("Low");
    c->SetStateName("low");  // names match exactly
    EXPECT_EQ(c->stateIndex, 1);
    // Three changes, 0 to 2, 2 to 0 and 0 to 1, log two entries each; the unmatched "low" adds
    // none.
    EXPECT_EQ(heard.size(), 6u);
}

TEST_F(StateTest, NoStatesIsOneSetupLineAndNothingElse) {
    log::Capture capture;
    auto* c = Make("Empty")->AddComponent<ObjectStateController>();
    c->SelectNext();
    c->SelectPrevious();
    c->SetStateIndex(3);
    EXPECT_EQ(c->stateIndex, 0);
    EXPECT_EQ(capture.Count(log::Level::Error, "no States"), 1);
}

TEST_F(StateTest, StateAnimatorEasesFloatsAndFallsBackToDefault) {
    GameObject* door = Make("Door");
    Animator* anim = AnimatorOn(door);
    auto* s = door->AddComponent<ObjectStateAnimator>();
    ObjectStateAnimator::State open;
    open.name = "Open";
    toolkit::FloatParameter openness;
    openness.name = "Openness";
    openness.Value = 1.0f;
    // Each frame covers half of the remaining distance: 0 goes to 0.5, then to 0.75.
    openness.Lerp = 0.5f;
    open.Floats.push_back(openness);
    toolkit::BoolParameter lit;
    lit.name = "Lit";
    lit.Value = true;
    open.Booleans.push_back(lit);
    toolkit::IntParameter step;
    step.name = "Step";
    step.Value = 3;
    open.Integers.push_back(step);
    s->States.push_back(open);
    ObjectStateAnimator::State again = open;  // a repeated name: the first one wins
    again.Floats[0].Value = -5.0f;
    s->States.push_back(again);
    s->Default.Floats.push_back({});
    s->Default.Floats[0].name = "Openness";
    // A Lerp of 1 covers the whole distance in one frame, so falling back to the default shows at
    // once as 0.
    s->Default.Floats[0].Lerp = 1.0f;
    log::Capture capture;
    // The names are checked in Awake, and AddComponent came before any state existed, so only this
    // second call can meet the duplicate.
    s->Awake();  // again, with the states in place
    EXPECT_EQ(capture.Count(log::Level::Error, "repeated state name 'Open'"), 1);

    s->ActiveState = "Open";
    Frames(1);
    EXPECT_FLOAT_EQ(anim->GetFloat("Openness"), 0.5f);
    Frames(1);
    EXPECT_FLOAT_EQ(anim->GetFloat("Openness"), 0.75f);
    EXPECT_TRUE(anim->GetBool("Lit"));
    EXPECT_EQ(anim->GetInteger("Step"), 3);

    s->ActiveState = "Ajar";  // no such state: the default applies
    Frames(1);
    EXPECT_FLOAT_EQ(anim->GetFloat("Openness"), 0.0f);
    // Without the default, one frame of Open lifts the value from 0 to 0.5, and the empty name
    // then leaves nothing to drive it.
    s->UseDefaultState = false;
    s->ActiveState = "Open";
    Frames(1);
    s->ActiveState = "";
    Frames(3);
    EXPECT_FLOAT_EQ(anim->GetFloat("Openness"), 0.5f);  // held where it was
}

// Records each callback as name@frame. Hook attaches only to the sections present when it is
// called, so the sequence must be filled first, and the log must stay in place because the
// listeners keep its address.
struct TimerLog {
    std::vector<std::string> heard;
    void Hook(ObjectTimerController* t) {
        t->OnReset.AddListener([this] { heard.push_back("reset@" + Frame()); });
        for (auto& s : t->Sequence) {
            std::string n = s.name;
            s.OnTimeElapsed.AddListener([this, n] { heard.push_back(n + "@" + Frame()); });
        }
    }
    static std::string Frame() { return std::to_string(Time::frameCount); }
};

ObjectTimerController* Timer(GameObject* go, std::vector<float> times) {
    auto* t = go->AddComponent<ObjectTimerController>();
    int k = 0;
    for (float s : times) t->Sequence.push_back({"s" + std::to_string(k++), s, {}});
    return t;
}

TEST_F(StateTest, SectionsCountDownInOrderAndZeroSectionsFireTogether) {
    auto* t = Timer(Make("Gate"), {1, 0, 2});
    TimerLog log;
    log.Hook(t);
    Frames(1);
    const auto start = Time::frameCount;
    t->StartTimer();
    EXPECT_FLOAT_EQ(t->Timer, 1.0f);
    EXPECT_FLOAT_EQ(t->NormalizedTime(), 1.0f);
    Frames(25);
    EXPECT_NEAR(t->NormalizedTime(), 0.5f, 1e-3f);
    t->StartTimer();  // running: nothing
    EXPECT_EQ(t->CurrentSection, 0);
    // With the 25 frames before, this makes 4.5 s, enough for the 3 s that the sections add up to.
    Frames(200);
    ASSERT_EQ(log.heard.size(), 4u);
    // s0 and s1 in one frame about 1 s in, s2 two seconds later, then the reset.
    const auto at = [&](int i) {
        return std::stoll(log.heard[i].substr(log.heard[i].find('@') + 1));
    };
    EXPECT_EQ(log.heard[0].substr(0, 2), "s0");
    EXPECT_EQ(log.heard[1].substr(0, 2), "s1");
    EXPECT_EQ(at(0), at(1));
    // 1 s at 0.02 s a frame is 50 frames, and the 2 s section below takes 100; the tolerance of
    // one frame absorbs rounding in the countdown.
    EXPECT_NEAR(at(0) - start, 50, 1);
    EXPECT_NEAR(at(2) - at(1), 100, 1);
    EXPECT_EQ(log.heard[3], "reset@" + std::to_string(at(2)));
    EXPECT_EQ(t->Timer, 0.0f);
    EXPECT_EQ(t->CurrentSection, 0);
    t->StartTimer();  // finished: it starts again
    EXPECT_TRUE(t->IsRunning());
}

TEST_F(StateTest, ResetFromASectionEndsIdleAndTheTimerStartsAgain) {
    auto* t = Timer(Make("Gate"), {0.1f, 3});
    int resets = 0;
    t->OnReset.AddListener([&] { ++resets; });
    // Resets from inside the section's own callback. The timer must not carry on into the 3 s
    // section afterwards.
    t->Sequence[0].OnTimeElapsed.AddListener([t] { t->ResetTimer(); });
    t->StartTimer();
    Frames(10);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(t->Timer, 0.0f);
    EXPECT_EQ(t->CurrentSection, 0);
    EXPECT_FALSE(t->IsRunning());
    t->StartTimer();
    EXPECT_TRUE(t->IsRunning());
    EXPECT_FLOAT_EQ(t->Timer, 0.1f);
}

TEST_F(StateTest, ASequenceWithoutWaitsRestartedFromResetRunsOncePerFrame) {
    for (std::vector<float> times : {std::vector<float>{}, std::vector<float>{0, -1}}) {
        auto* t = Timer(Make("Loop"), times);
        int resets = 0;
        t->OnReset.AddListener([&resets, t] {
            ++resets;
            t->StartTimer();
        });
        t->StartTimer();
        // The whole sequence runs inside StartTimer, but the restart made from the reset callback
        // waits for the next frame; otherwise the two would call each other without end. Three
        // frames then bring the count to 4.
        EXPECT_EQ(resets, 1);
        Frames(3);
        EXPECT_EQ(resets, 4);
        // The listener refers to the loop's own counter, so the timer has to be gone before this
        // pass ends.
        Object::Destroy(t->gameObject());
        Frames(1);
    }
}

TEST_F(StateTest, PlayOnAwakeStartsAndDeactivationLeavesItWhereItStood) {
    GameObject* go = Make("Auto");
    // Keeps Awake from running until the section and PlayOnAwake are set.
    go->SetActive(false);
    auto* t = Timer(go, {1});
    t->PlayOnAwake = true;
    go->SetActive(true);
    EXPECT_TRUE(t->IsRunning());
    Frames(10);
    go->SetActive(false);
    EXPECT_FALSE(t->IsRunning());
    const float left = t->Timer;
    // Awake runs once in an object's life, so activating it again does not restart the timer.
    go->SetActive(true);
    Frames(5);
    EXPECT_EQ(t->Timer, left);
}

}  // namespace
}  // namespace sd::test
