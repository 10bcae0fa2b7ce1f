// The pointing hand on a small canvas with the shipped hand controller: where it lands for a
// world point, following a moving object, the repeating gesture frame by frame, replacing and
// hiding, its draw order, and gestures without any time in them.

#include <algorithm>
#include <utility>
#include <vector>

#include "meta/GameUI.h"
#include "meta/MetaFixture.h"
#include "meta/TutorHand.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace sd::meta {
namespace {

// Each test builds its own hand with MakeHand. Frames last 0.02 s, so 50 frames are one second,
// and a point passed with false is used as it stands, in the units At() returns.
class TutorHandTest : public test::MetaWorld {
protected:
    // A canvas holding the hand (hidden, with the shipped controller unless told otherwise).
    void MakeHand(bool withAnimator = true) {
        world.Step();  // the main scene loads
        canvasObj = GameObject::Create("Canvas");
        // The canvas stays inactive while it is put together, so TutorHand wakes at the last line
        // with its hand and canvas already set.
        canvasObj->SetActive(false);
        canvasObj->AddComponent<RectTransform>();
        canvas = canvasObj->AddComponent<Canvas>();
        handObj = GameObject::Create("Hand", canvasObj->transform());
        handObj->AddComponent<RectTransform>();
        if (withAnimator) {
            anim = handObj->AddComponent<Animator>();
            anim->SetController(Assets::Load<AnimatorController>("anim/TutorHand.controller.json"));
        }
        handObj->SetActive(false);
        hand = canvasObj->AddComponent<TutorHand>();
        hand->hand = Ref<GameObject>(handObj);
        hand->canvas = Ref<Canvas>(canvas);
        canvasObj->SetActive(true);
    }
    Vec2 At() const {
        const Vec3 p = handObj->transform()->position();
        return {p.x, p.y};
    }
    // Reads what the animator was really given; -1 means the hand was made without one.
    int State() const { return anim ? anim->GetInteger("State") : -1; }
    // The state and place of the hand after each of `frames` frames.
    std::vector<std::pair<int, Vec2>> Sample(int frames) {
        std::vector<std::pair<int, Vec2>> out;
        // The frame runs before the reading, so entry i is the hand after i + 1 frames; the state
        // set by the request itself is not in the list.
        for (int i = 0; i < frames; ++i) {
            world.Step();
            out.emplace_back(State(), At());
        }
        return out;
    }
    // Runs of equal states: (state, frames).
    static std::vector<std::pair<int, int>> Runs(const std::vector<std::pair<int, Vec2>>& s) {
        // The states 1, 1, 2 give (1, 2) and (2, 1). The lengths of the earlier runs add up to the
        // index in the samples where a run starts, and the last run may be cut off by the end of
        // sampling.
        std::vector<std::pair<int, int>> runs;
        for (const auto& [state, at] : s) {
            if (runs.empty() || runs.back().first != state)
                runs.emplace_back(state, 0);
            ++runs.back().second;
        }
        return runs;
    }

    GameObject* canvasObj = nullptr;
    GameObject* handObj = nullptr;
    Canvas* canvas = nullptr;
    Animator* anim = nullptr;
    TutorHand* hand = nullptr;
};

// The animator keeps its state as an integer, so the tests compare with the enum's numbers.
constexpr int kClickDown = static_cast<int>(HandState::ClickDown);
constexpr int kClickUp = static_cast<int>(HandState::ClickUp);
constexpr int kClicking = static_cast<int>(HandState::Clicking);
constexpr int kStatic = static_cast<int>(HandState::Static);

TEST_F(TutorHandTest, AWorldPointInTheMiddleOfTheViewLandsOnTheCanvasCentre) {
    MakeHand();
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<Camera>();
    // The camera looks along z, so a point with its x and y, ten units ahead, is in the middle of
    // the view whatever the screen's shape.
    cam->transform()->SetPosition(Vec3(2.0f, 1.0f, -3.0f));
    // Two screens of different proportions, so a conversion tied to the 1080x1920 layout would
    // miss the centre on the second.
    for (auto [w, h] : {std::pair{1080, 1920}, std::pair{720, 1600}}) {
        Screen::width = w;
        Screen::height = h;
        const Vec3 p = hand->ConvertPos(Vec3(2.0f, 1.0f, 7.0f));
        EXPECT_NEAR(p.x, w / 2.0f, 0.5f) << w;
        EXPECT_NEAR(p.y, h / 2.0f, 0.5f) << h;
        EXPECT_EQ(p.z, 0.0f);
        // A point up and right of the middle lands up and right of the centre.
        const Vec3 q = hand->ConvertPos(Vec3(3.0f, 2.0f, 7.0f));
        EXPECT_GT(q.x, w / 2.0f);
        EXPECT_GT(q.y, h / 2.0f);
    }
}

TEST_F(TutorHandTest, FollowingStaysOnAMovingTargetAndEndsWhenItIsGone) {
    MakeHand();
    GameObject* target = GameObject::Create("Target", canvasObj->transform());
    target->transform()->SetPosition(Vec3(100.0f, 200.0f, 0.0f));
    hand->HandPoint(Ref<Transform>(target->transform()), Vec3(10.0f, -5.0f, 0.0f), false,
                    HandState::Clicking, 0.0f);
    EXPECT_TRUE(handObj->activeSelf());
    // The request shows the hand and sets its state at once, before a frame has run.
    EXPECT_EQ(State(), kClicking);
    for (int i = 1; i <= 20; ++i) {
        // The offset (10, -5) is added to the target's place in the same frame: after frame 1 the
        // target is at (115, 207) and the hand at (125, 202).
        target->transform()->SetPosition(Vec3(100.0f + 15.0f * i, 200.0f + 7.0f * i, 0.0f));
        world.Step();
        EXPECT_NEAR(At().x, 110.0f + 15.0f * i, 1e-3f) << i;
        EXPECT_NEAR(At().y, 195.0f + 7.0f * i, 1e-3f) << i;
    }
    EXPECT_EQ(hand->Following(), target->transform());
    Object::Destroy(target);
    // With the target destroyed the routine ends by itself, and the hand stays at its last place,
    // x = 110 + 15 * 20 = 410.
    world.StepFrames(3);
    EXPECT_EQ(hand->Following(), nullptr);
    EXPECT_FALSE(hand->routine);
    EXPECT_NEAR(At().x, 410.0f, 1e-3f);
}

TEST_F(TutorHandTest, TheDefaultGesturePressesMovesAndReleasesInATwoAndAHalfSecondCycle) {
    MakeHand();
    const Vec3 from(200.0f, 300.0f, 0.0f), to(800.0f, 1300.0f, 0.0f);
    // The times are 1 s for the move, 0 for the way back and 0.5 s for a pause. The four states
    // belong to the parts of the cycle in order, and the last argument is the hand's turn in
    // degrees.
    hand->MoveFromTo(from, false, to, false, 1.0f, 0.0f, 0.5f, HandState::ClickDown,
                     HandState::ClickUp, HandState::ClickUp, HandState::ClickUp, 0.0f);
    EXPECT_EQ(State(), kClickDown);
    const auto s = Sample(260);  // a little over two cycles at 0.02 s a frame
    // Pressed at the start for 0.5 s and through the 1 s move, released for 1 s: 2.5 s a cycle.
    const auto runs = Runs(s);
    // A cycle is 125 frames, so 260 frames give runs of about 75, 50, 75, 50 and a cut-off rest.
    // The 3 frames of slack below allow for a wait ending a frame early or late.
    ASSERT_GE(runs.size(), 4u);
    EXPECT_EQ(runs[0].first, kClickDown);
    EXPECT_NEAR(runs[0].second, 75, 3);
    EXPECT_EQ(runs[1].first, kClickUp);
    EXPECT_NEAR(runs[1].second, 50, 3);
    EXPECT_EQ(runs[2].first, kClickDown);
    EXPECT_NEAR(runs[2].second, 75, 3);
    // Still at the start while pressed, then on the straight line, never past the end.
    for (int i = 0; i < 23; ++i) EXPECT_EQ(s[i].second, Vec2(from.x, from.y)) << i;
    // Entry 49 is one second in: 0.5 s of pause and half of the move. The hand covers 12 units of
    // x a frame, so the tolerance is little more than one frame.
    EXPECT_NEAR(s[49].second.x, 500.0f, 15.0f);  // halfway through the move
    for (const auto& [state, at] : s) {
        // The share of the way is taken from x and must give the matching y: x = 500 is 0.5, so y
        // has to be 800.
        const float t = (at.x - from.x) / (to.x - from.x);
        EXPECT_GE(t, -1e-4f);
        EXPECT_LE(t, 1.0f + 1e-4f);
        EXPECT_NEAR(at.y, from.y + (to.y - from.y) * t, 0.05f);
    }
    // The first released frame already has the hand exactly on the end point, with no rounding
    // left from the move.
    EXPECT_EQ(s[static_cast<std::size_t>(runs[0].second)].second, Vec2(to.x, to.y));
}

TEST_F(TutorHandTest, AGestureWithAWayBackShowsItsFourStatesAndMovesBack) {
    MakeHand();
    const Vec3 from(100.0f, 100.0f, 0.0f), to(600.0f, 100.0f, 0.0f);
    hand->MoveFromTo(from, false, to, false, 1.0f, 0.5f, 0.5f, HandState::ClickDown,
                     HandState::ClickUp, HandState::Clicking, HandState::Static, 0.0f);
    // With a way back the cycle is 200 frames, so 220 reach into the next one and show the first
    // state coming round again.
    const auto s = Sample(220);
    const auto runs = Runs(s);
    ASSERT_GE(runs.size(), 5u);
    // The first state covers a pause and the move (0.5 + 1 s), the second a pause (0.5 s), the
    // third a pause and the way back (0.5 + 0.5 s), the fourth the last second before the next
    // press.
    const std::vector<std::pair<int, int>> want = {
        {kClickDown, 75}, {kClickUp, 25}, {kClicking, 50}, {kStatic, 50}};
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(runs[i].first, want[i].first) << i;
        EXPECT_NEAR(runs[i].second, want[i].second, 3) << i;
    }
    EXPECT_EQ(runs[4].first, kClickDown);
    // Back at the start when the way back ends; half way back a quarter second into it.
    const int backEnd = runs[0].second + runs[1].second + runs[2].second;
    EXPECT_EQ(s[static_cast<std::size_t>(backEnd)].second, Vec2(from.x, from.y));
    // The way back covers 500 units in 25 frames, 20 a frame, so 13 frames before its end the hand
    // is near the middle, x = 350, give or take about a frame.
    EXPECT_NEAR(s[static_cast<std::size_t>(backEnd - 13)].second.x, 350.0f, 25.0f);
}

TEST_F(TutorHandTest, ANewRequestReplacesTheRunningOneAndHideStopsIt) {
    MakeHand();
    hand->MoveFromTo(Vec3(0.0f), false, Vec3(500.0f, 0.0f, 0.0f), false, 1.0f, 0.0f,
                     HandState::ClickDown, 30.0f);
    // After 0.8 s the gesture is still under way, so the next request has a running routine to
    // replace.
    world.StepFrames(40);
    hand->HandPoint(Vec3(321.0f, 654.0f, 0.0f), false, HandState::Clicking, 0.0f);
    // Four seconds are enough for a gesture left running to pull the hand off its point or change
    // its state.
    world.StepFrames(200);
    EXPECT_EQ(At(), Vec2(321.0f, 654.0f));
    EXPECT_EQ(State(), kClicking);
    EXPECT_FALSE(hand->Gesturing());
    // The gesture had turned the hand by 30 degrees; the new request brings its own turn of 0.
    EXPECT_NEAR(handObj->transform()->localEulerAngles().z, 0.0f, 1e-3f);

    hand->MoveFromTo(Vec3(0.0f), false, Vec3(500.0f, 0.0f, 0.0f), false, 1.0f, 0.0f,
                     HandState::ClickDown, 0.0f);
    world.StepFrames(30);
    hand->Hide();
    EXPECT_EQ(State(), kStatic);
    EXPECT_FALSE(handObj->activeSelf());
    const Vec2 left = At();
    // The object is hidden but can still be moved, so an unchanged place over two seconds shows
    // that the routine has stopped too.
    world.StepFrames(100);
    EXPECT_EQ(At(), left);
    EXPECT_EQ(State(), kStatic);
}

TEST_F(TutorHandTest, TheHandIsDrawnLastEvenOverWhatCameAfterIt) {
    MakeHand();
    hand->HandPoint(Vec3(10.0f), false, HandState::Static, 0.0f);
    GameObject::Create("Later", canvasObj->transform());
    GameObject::Create("Later still", canvasObj->transform());
    // Siblings are drawn in order, the last on top. The two new objects come after the hand, so it
    // is not last until a frame has run.
    EXPECT_NE(handObj->transform()->GetSiblingIndex(), 2);
    world.StepFrames(2);
    EXPECT_EQ(handObj->transform()->GetSiblingIndex(), 2);
}

TEST_F(TutorHandTest, AGestureWithoutAnyTimeRunsAStepAFrameAndTheGameGoesOn) {
    MakeHand();
    hand->MoveFromTo(Vec3(0.0f), false, Vec3(50.0f, 0.0f, 0.0f), false, 0.0f, 0.0f, 0.0f,
                     HandState::ClickDown, HandState::ClickUp, HandState::ClickUp,
                     HandState::ClickUp, 0.0f);
    // With every time at 0 no part waits for the clock, so each has to give up the frame by
    // itself; a cycle that never did would keep Step from returning. Twelve frames must show at
    // least four changes of state, none held longer than two frames.
    const auto s = Sample(12);
    const auto runs = Runs(s);
    EXPECT_GE(runs.size(), 4u);
    for (const auto& [state, frames] : runs) EXPECT_LE(frames, 2);
}

TEST_F(TutorHandTest, AHandWithoutAnAnimatorStillPointsAndMoves) {
    // Capturing starts before MakeHand because the missing animator is reported while the hand is
    // being set up.
    log::Capture capture;
    MakeHand(/*withAnimator=*/false);
    EXPECT_EQ(capture.Count(log::Level::Error, "the hand has no Animator"), 1);
    hand->MoveFromTo(Vec3(0.0f), false, Vec3(100.0f, 0.0f, 0.0f), false, 0.2f, 0.0f,
                     HandState::Clicking, 0.0f);
    world.StepFrames(5);
    EXPECT_GT(At().x, 0.0f);
    hand->HandPoint(Vec3(40.0f, 50.0f, 0.0f), false, HandState::Clicking, 0.0f);
    EXPECT_EQ(At(), Vec2(40.0f, 50.0f));
    // There is no animator to ask here, so the state comes from the hand's own record.
    EXPECT_EQ(hand->CurrentState(), HandState::Clicking);
}

TEST_F(TutorHandTest, ALevelStartsWithTheHandTracingTheHintItStandsOn) {
    Boot();
    // The HUB scene of this fixture has no hub screen in it, so the test sizes the saved arrays
    // itself, with the item counts of the catalogue that Boot installs.
    persistence::SLS::Data().LateInitHubArrays({.colours = 8,
                                                .bodies = 5,
                                                .weapons = 4,
                                                .weaponSlots = 6,
                                                .colourSlots = 6,
                                                .bodySlots = 6});
    flow::SceneLoader::LoadLevel("Level_1", false);
    Run(0.1);
    auto screen = Assets::Load<Template>("templates/LevelScreen.json");
    ASSERT_NE(screen, nullptr);
    GameObject* root = Instantiate(*screen);
    world.Step();  // the screen's Start
    TutorHand* levelHand = TutorHand::Instance.Get();
    ASSERT_NE(levelHand, nullptr);
    GameObject* h = levelHand->hand.Get();
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->activeSelf());
    EXPECT_EQ(levelHand->CurrentState(), HandState::Eight);
    // The hand's own record and the animator's number must agree, as the animator is what shows
    // the gesture.
    EXPECT_EQ(levelHand->anim->GetInteger("State"), static_cast<int>(HandState::Eight));
    EXPECT_EQ(h->transform()->parent(), root->transform());
    // The hand hangs directly under the screen's root as its last child, so it is drawn over the
    // rest of the screen.
    EXPECT_EQ(h->transform()->GetSiblingIndex(), root->transform()->childCount() - 1);
    // The layout is brought up to date first, because the hint's rectangle is read from it.
    Canvas::ForceUpdateCanvases();
    const UiRect hint = GameUI::Instance->EightImage->GetComponent<RectTransform>()->ScreenRect();
    const Vec3 at = h->transform()->position();
    EXPECT_NEAR(at.x, hint.center().x, 1.0f);
    EXPECT_NEAR(at.y, hint.center().y, 1.0f);
    // The first move hides it, through the fighters' hook.
    combat::PointingHand::Instance->Hide();
    // The call went through the combat interface, so this also shows that its instance is the
    // level's own hand.
    EXPECT_FALSE(h->activeSelf());
}

}  // namespace
}  // namespace sd::meta
