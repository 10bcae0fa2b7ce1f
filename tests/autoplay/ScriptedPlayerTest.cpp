// The scripted player's frame with small slices of its own: the hands' gestures as the input
// layer sees them, the eyes' typed reads of registered fields, the watchdog, and the count of
// finished plays that ends a run in the hub.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "autoplay/Eyes.h"
#include "autoplay/Hands.h"
#include "autoplay/ScriptedPlayer.h"
#include "platform/core/CoreTypes.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/core/TypeBuilder.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Screen.h"

namespace sd::autoplay {
namespace {

// Runs the hands for one frame and returns touch 0 as the game sees it then.
Touch Frame(Hands& hands) {
    hands.Tick();
    Input::BeginFrame();
    return Input::touchCount() > 0 ? Input::GetTouch(0) : Touch{.phase = TouchPhase::Canceled};
}

TEST(HandsTest, ATapHoldsTwoToFourFramesAndLiftsWhereItWentDown) {
    Input::Reset();
    Screen::width = 540;
    Screen::height = 960;
    struct Case {
        int asked, held;
    };
    for (const Case c : {Case{1, 2}, Case{3, 3}, Case{9, 4}}) {
        SCOPED_TRACE("asked " + std::to_string(c.asked));
        Hands hands;
        hands.Tap({100.3f, 200.7f}, c.asked);
        EXPECT_EQ(Frame(hands).phase, TouchPhase::Began);
        int held = 1;
        Touch t;
        while ((t = Frame(hands)).phase == TouchPhase::Stationary) ++held;
        EXPECT_EQ(t.phase, TouchPhase::Ended);
        EXPECT_EQ(held, c.held);
        EXPECT_EQ(t.position, Hands::OnScreen({100.3f, 200.7f}));
        EXPECT_FALSE(hands.Busy());
    }
}

TEST(HandsTest, ADragMovesAtMostFortyReferencePixelsAFrameAndLiftsAtItsEnd) {
    Input::Reset();
    Screen::width = 540;  // half the reference width: 20 px a frame
    Screen::height = 960;
    Hands hands;
    hands.Drag({{10.0f, 10.0f}, {300.0f, 90.0f}, {300.0f, 700.0f}});
    hands.Tap({5.0f, 5.0f}, 3);  // ignored while the drag goes on
    Touch t = Frame(hands);
    ASSERT_EQ(t.phase, TouchPhase::Began);
    Vec2 last = t.position;
    int moves = 0;
    while ((t = Frame(hands)).phase == TouchPhase::Moved) {
        EXPECT_LE(glm::length(t.position - last), 20.0f) << "move " << moves;
        last = t.position;
        ++moves;
    }
    EXPECT_EQ(t.phase, TouchPhase::Ended);
    EXPECT_EQ(t.position, Vec2(300.0f, 700.0f));
    EXPECT_EQ(t.position, last);  // the lift does not jump
    EXPECT_GE(moves, (302 + 610) / 20);
    EXPECT_EQ(hands.Gestures(), 1);
}

// Stand-ins for game types, known to the eyes only by their registered names.
class ProbeBase : public Behaviour {
public:
    std::string label = "probe";
};
class ProbeScript : public ProbeBase {
public:
    int Health = 3;
    float speed = 1.5f;
};

TEST(EyesTest, FieldsReadByRegisteredNameAndTypeOnly) {
    World world;
    RegisterCoreTypes();
    TypeRegistry::Get().Add<ProbeBase, Behaviour>("ProbeBase").Field("label", &ProbeBase::label);
    TypeRegistry::Get()
        .Add<ProbeScript, ProbeBase>("ProbeScript")
        .Field("Health", &ProbeScript::Health)
        .Field("speed", &ProbeScript::speed);
    world.Scenes().CreateScene("Probe");
    GameObject* go = GameObject::Create("Fighter");
    auto* probe = go->AddComponent<ProbeScript>();
    world.Step();

    ASSERT_NE(Eyes::Field<int>(*probe, "Health"), nullptr);
    EXPECT_EQ(*Eyes::Field<int>(*probe, "Health"), 3);
    probe->Health = 0;
    EXPECT_EQ(*Eyes::Field<int>(*probe, "Health"), 0);
    EXPECT_EQ(*Eyes::Field<std::string>(*probe, "label"), "probe");  // the base's field
    EXPECT_EQ(Eyes::Field<int>(*probe, "speed"), nullptr);           // not an int
    EXPECT_EQ(Eyes::Field<int>(*probe, "Mana"), nullptr);            // no such field

    // Found by the base's name too; a disabled one is not on the screen.
    EXPECT_EQ(Eyes::FindAll("ProbeBase"), std::vector<Component*>{probe});
    probe->SetEnabled(false);
    EXPECT_TRUE(Eyes::FindAll("ProbeScript").empty());
    EXPECT_TRUE(Eyes::FindAll("NoSuchType").empty());
}

// A slice for one scene that taps every `every` frames (0: never) and says what it sees.
class ProbeSlice final : public Slice {
public:
    ProbeSlice(std::string scene, int every) : scene_(std::move(scene)), every_(every) {}
    std::string_view Name() const override { return "probe"; }
    bool Wants(const Eyes&) const override { return Eyes::SceneName() == scene_; }
    void Play(Turn& turn) override {
        if (every_ > 0 && turn.frame % every_ == every_ - 1)
            turn.hands.Tap({50.0f, 50.0f}, 2);
    }
    std::string Sees(const Eyes&) const override { return "fight, opponent alive, player alive"; }

private:
    std::string scene_;
    int every_;
};

std::vector<std::unique_ptr<Slice>> One(std::string scene, int every) {
    std::vector<std::unique_ptr<Slice>> slices;
    slices.push_back(std::make_unique<ProbeSlice>(std::move(scene), every));
    return slices;
}

// Quarter-second frames: 300 s of game time is 1200 frames.
class PlayerTest : public ::testing::Test {
protected:
    PlayerTest() : world(WorldSettings{.fixedFrameTime = 0.25f}) {
        Input::Reset();
        RegisterCoreTypes();
    }
    void Enter(const std::string& scene) {
        world.Scenes().SetActiveScene(world.Scenes().CreateScene(scene));
    }
    ScriptedPlayer::Status Run(ScriptedPlayer& player, int frames) {
        ScriptedPlayer::Status status = ScriptedPlayer::Status::Playing;
        for (int i = 0; i < frames && status == ScriptedPlayer::Status::Playing; ++i) {
            status = player.Tick();
            world.Step();
        }
        return status;
    }
    World world;
};

TEST_F(PlayerTest, TheWatchdogEndsARunThatStandsStillForThreeHundredGameSeconds) {
    Enter("Level_7");
    log::Capture cap;
    ScriptedPlayer player({.seed = 1}, One("Level_7", 0));
    EXPECT_EQ(Run(player, 1199), ScriptedPlayer::Status::Playing);
    EXPECT_EQ(Run(player, 2), ScriptedPlayer::Status::Stuck);
    EXPECT_EQ(player.failure(),
              "Autoplay: stuck in Level_7 for 300 s of game time: fight, opponent alive, "
              "player alive");
    EXPECT_EQ(cap.Count(log::Level::Error, player.failure()), 1);

    // A screen no slice knows is stuck the same way, and says so.
    ScriptedPlayer lost({.seed = 1, .stuckSeconds = 10.0}, One("HUB", 1));
    EXPECT_EQ(Run(lost, 50), ScriptedPlayer::Status::Stuck);
    EXPECT_EQ(lost.failure(),
              "Autoplay: stuck in Level_7 for 10 s of game time: no slice plays this screen");
}

TEST_F(PlayerTest, GesturesAndSceneChangesKeepTheRunAlive) {
    Enter("Level_7");
    ScriptedPlayer acting({.seed = 1}, One("Level_7", 1000));  // a tap every 250 s
    EXPECT_EQ(Run(acting, 3000), ScriptedPlayer::Status::Playing);

    ScriptedPlayer idle({.seed = 1}, One("Level_7", 0));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Run(idle, 500), ScriptedPlayer::Status::Playing) << i;
        Enter("Level_" + std::to_string(8 + i));
    }
}

TEST_F(PlayerTest, FinishedPlaysEndTheRunOnceTheHubIsBack) {
    Enter("Level_3");
    log::Capture cap;
    ScriptedPlayer player({.seed = 1, .plays = 2}, One("Level_3", 0));
    Run(player, 2);
    log::Info("Start: 3");
    log::Info("End: level_n(3) level_c(1) Win t(45) 100%");
    Run(player, 2);
    log::Info("End: level_n(4) level_c(2) Lose t(5) 0%");
    EXPECT_EQ(Run(player, 5), ScriptedPlayer::Status::Playing);  // not in the hub yet
    Enter("HUB");
    EXPECT_EQ(Run(player, 2), ScriptedPlayer::Status::Done);
    EXPECT_EQ(cap.Count("Autoplay: done after 2 plays"), 1);
    EXPECT_EQ(player.Plays().size(), 2u);
    EXPECT_EQ(player.Wins(), 1);
    EXPECT_EQ(player.HighestLevel(), 4);
    EXPECT_NE(player.Summary(1.0).find("Autoplay: 2 plays, 1 wins, highest level 4, "),
              std::string::npos)
        << player.Summary(1.0);
}

}  // namespace
}  // namespace sd::autoplay
