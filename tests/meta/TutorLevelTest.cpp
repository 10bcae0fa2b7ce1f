// The tutorial level's prompts in the fixture world: the coloured word's mark-up, the three
// prompts, each step's clip, the done flag after a win, and a bot that falls after the player
// has already lost.

#include <cmath>
#include <string>
#include <vector>

#include "meta/EndUI.h"
#include "meta/MetaFixture.h"
#include "meta/TutorLevel.h"
#include "platform/core/Log.h"
#include "platform/ui/Text.h"
#include "platform/video/VideoClip.h"
#include "platform/video/VideoPlayer.h"
#include "platform/video/VideoTypes.h"
#include "platform/video/VideoWriter.h"

namespace sd::meta {
namespace {

using combat::TutorLevelStep;

// Builds the tutorial by hand instead of loading its level, so a test can choose the clips and the
// word's colour. Make() wakes it and leaves the prompt and the player in the fixture's fields;
// tests then drive it with NextStep() and read the text, the clip, the stored flag and the log.
class TutorLevelTest : public test::MetaWorld {
protected:
    // Registered up front, before a test adds a VideoPlayer to an object.
    TutorLevelTest() { RegisterVideoTypes(); }
    PrefStore& Store() { return PrefStore::Current(); }
    // A short clip of one grey level, so the steps' clips can be told apart.
    std::shared_ptr<VideoClip> Clip(const std::string& name, std::uint8_t grey) {
        const auto file = dir / (name + ".mkv");
        VideoWriter w;
        EXPECT_TRUE(w.Open(file, 16, 16, 10));
        // 16 x 16 pixels of four bytes, 1024 in all, each set to the grey level, alpha included.
        const std::vector<std::uint8_t> rgba(16 * 16 * 4, grey);
        for (int i = 0; i < 5; ++i) EXPECT_TRUE(w.AddFrame(rgba.data()));
        EXPECT_TRUE(w.Finish());
        return VideoClip::Open(file, name);
    }
    // The tutorial with its prompt and clip player, woken once its fields are set.
    TutorLevel& Make(std::vector<std::shared_ptr<VideoClip>> clips, Vec4 colour = {1, 0, 0, 1}) {
        GameObject* holder = GameObject::Create("Tutor");
        // Inactive while it is being built, so the tutorial does not wake until its clips, colour
        // and references are in place; SetActive(true) below then wakes it with all of them set.
        holder->SetActive(false);
        // The prompt and the player sit on objects of their own, so a step can hide the clip and
        // leave the text showing.
        prompt = GameObject::Create("Prompt", holder->transform())->AddComponent<Text>();
        player = GameObject::Create("Clip", holder->transform())->AddComponent<VideoPlayer>();
        auto* t = holder->AddComponent<TutorLevel>();
        t->clips = std::move(clips);
        t->mainWordColor = colour;
        t->tutorText = Ref<Text>(prompt);
        t->videoPlayer = Ref<VideoPlayer>(player);
        holder->SetActive(true);
        world.Step();
        return *t;
    }
    // Both stay null until Make() has run.
    Text* prompt = nullptr;
    VideoPlayer* player = nullptr;
};

TEST_F(TutorLevelTest, TheWordColourIsUpperCaseHexClampedToItsRange) {
    struct Case {
        Vec4 colour;
        const char* markup;
    };
    // Each channel is clamped to 0..1, scaled to 255 and rounded: 0.2 gives 51 (33), 0.5 gives
    // 127.5 and so 128 (80), 0.999 gives 254.7 and so 255 (FF). Alpha is left out.
    for (const Case& c :
         {Case{{1, 0, 0, 1}, "<color=#FF0000>"}, Case{{0.2f, 0.5f, 1, 1}, "<color=#3380FF>"},
          Case{{-0.5f, 2.0f, 0.999f, 1}, "<color=#00FFFF>"}})
        EXPECT_EQ(TutorLevel::ColorMarkup(c.colour), c.markup);
    world.Step();
    log::Capture capture;
    TutorLevel& t = Make({}, {1.5f, 0, 0, 1});
    EXPECT_EQ(t.colorStr, "<color=#FF0000>");
    // The value is still clamped to FF, but the log says once which channel was out of range and
    // what it held.
    EXPECT_EQ(capture.Count(log::Level::Error, "mainWordColor channel 0 is 1.5"), 1);
}

TEST_F(TutorLevelTest, EachStepShowsItsPromptAndClipAndAWinMarksTheTutorialDone) {
    world.Step();
    // Starts as done, so that the 0 read after Make() shows the tutorial clearing the flag. The
    // default of -1 tells a missing key from a stored 0.
    ASSERT_TRUE(Store().SetInt("16", 1));
    auto move = Clip("move", 40), jump = Clip("jump", 120), attack = Clip("attack", 200);
    ASSERT_TRUE(move && jump && attack);
    log::Capture capture;
    TutorLevel& t = Make({move, jump, attack});
    EXPECT_EQ(Store().GetInt("16", -1), 0);
    EXPECT_EQ(t.CurrentStep(), TutorLevelStep::Move);
    EXPECT_EQ(prompt->text, "Use Joystick\nto <color=#FF0000>MOVE</color>");
    EXPECT_EQ(player->clip, move);
    EXPECT_TRUE(player->isLooping);
    EXPECT_TRUE(player->isPlaying());

    t.NextStep(TutorLevelStep::Jump);
    EXPECT_EQ(prompt->text, "Use Joystick\nto <color=#FF0000>JUMP</color>");
    EXPECT_EQ(player->clip, jump);
    t.NextStep(TutorLevelStep::AttackBot);
    EXPECT_EQ(prompt->text, "Stop moving\nfor <color=#FF0000>ATTACK</color>");
    EXPECT_EQ(player->clip, attack);
    EXPECT_TRUE(player->gameObject()->activeSelf());

    // End needs no clip: the list holds three, and the check for zero errors below would catch a
    // report of a missing fourth.
    t.NextStep(TutorLevelStep::End);
    EXPECT_FALSE(player->gameObject()->activeSelf());
    EXPECT_FALSE(prompt->gameObject()->activeSelf());
    EXPECT_EQ(Store().GetInt("16", -1), 1);
    EXPECT_EQ(capture.CountLevel(log::Level::Error), 0);
    std::vector<std::string> steps;
    for (const auto& line : capture.Lines())
        if (line.text.starts_with("TutorLevel: "))
            steps.push_back(line.text.substr(12));
    // "Move" is logged while the tutorial wakes, so the capture has to exist before Make() is
    // called.
    EXPECT_EQ(steps, (std::vector<std::string>{"Move", "Jump", "AttackBot", "End"}));
}

TEST_F(TutorLevelTest, AStepWithoutAClipHidesThePanelWithOneLine) {
    world.Step();
    log::Capture capture;
    // Two ways to lack a clip: Jump finds a null entry at index 1, and AttackBot, at index 2, lies
    // past a list of two. Both must hide the panel and log one error naming the step.
    TutorLevel& t = Make({Clip("move", 40), nullptr});
    EXPECT_TRUE(player->gameObject()->activeSelf());
    t.NextStep(TutorLevelStep::Jump);
    EXPECT_FALSE(player->gameObject()->activeSelf());
    EXPECT_EQ(capture.Count(log::Level::Error, "no readable clip for step Jump"), 1);
    t.NextStep(TutorLevelStep::AttackBot);  // beyond the list
    EXPECT_FALSE(player->gameObject()->activeSelf());
    EXPECT_EQ(capture.Count(log::Level::Error, "no readable clip for step AttackBot"), 1);
}

TEST_F(TutorLevelTest, ABotFallingAfterALostFightLeavesTheTutorialToPlayAgain) {
    Boot();
    GameObject* screen = GameObject::Create("EndScreen");
    auto* end = screen->AddComponent<EndUI>();
    EndUI::Instance = Ref<EndUI>(end);
    // An end screen already shown without a win is how a lost fight looks to the tutorial.
    end->showed = true;
    end->win = false;
    TutorLevel& t = Make({});
    t.NextStep(TutorLevelStep::End);
    // The test above reaches End with no lost fight and stores 1; here the loss came first, so the
    // flag keeps the 0 that waking gave it.
    EXPECT_EQ(Store().GetInt("16", -1), 0);
    EXPECT_FALSE(prompt->gameObject()->activeSelf());
    // With the flag still 0, the current level is the tutorial again.
    flow::SceneLoader::LoadCurrentLevel();
    Run(1.0);
    EXPECT_EQ(Content(), "TutorLevel");
}

}  // namespace
}  // namespace sd::meta
