// Every level as the game bakes and loads it: the tutorial level and the thirty numbered ones,
// each played headless for 120 frames beside the real main scene, and the tuning table of
// content/levels.json.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "app/Registration.h"
#include "combat/BotScript.h"
#include "combat/CameraScript.h"
#include "combat/Joystick.h"
#include "combat/PlayerScript.h"
#include "flow/GameScript.h"
#include "flow/SceneLoader.h"
#include "persistence/SLS.h"
#include "platform/core/Assets.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"

namespace sd::test {
namespace {

using combat::BotScript;
using Json = nlohmann::json;

// Reads the table from the source tree on each call. A file that cannot be opened makes parse()
// throw, which fails the calling test.
Json Levels() {
    std::ifstream in(std::filesystem::path(SD_SOURCE_DIR) / "content/levels.json");
    return Json::parse(in);
}

TEST(LevelTableTest, NoLevelIsEasierThanTheOneBefore) {
    const Json levels = Levels()["levels"];
    ASSERT_EQ(levels.size(), 31u) << "the tutorial level and thirty levels";
    // A level's own tuning is its first bot's; a champion carries a later level's.
    auto at = [&](std::size_t n, const char* key) {
        // get<double>() takes whole and fractional numbers alike, so one helper serves chances,
        // times and money. levels is const, so operator[] adds nothing: each key asked for has to
        // be in the table.
        return levels[n]["bots"][0][key].get<double>();
    };
    // Starts at 2 because index 0 is the tutorial level, which level 1 is not measured against;
    // the first pair compared is 2 with 1.
    for (std::size_t n = 2; n <= 30; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        EXPECT_GE(levels[n]["bots"].size(), levels[n - 1]["bots"].size());
        // Equal values pass, so a tuning may stay flat over several levels but may not drop back.
        for (const char* harder : {"chanceToChasing", "chanceToFake", "changeToJump", "attackDist",
                                   "maxLongDist", "slowScale", "moneyReward"})
            EXPECT_GE(at(n, harder), at(n - 1, harder)) << harder;
        // These run the other way: a bot that stops less often and chooses sooner is the harder
        // one, so they may only fall or stay.
        for (const char* easier : {"chanceToStop", "choiceTimeMin", "choiceTimeMax"})
            EXPECT_LE(at(n, easier), at(n - 1, easier)) << easier;
    }
    for (std::size_t n = 5; n <= 30; n += 5) {
        // The champion is the last bot and the rewards are compared with the first, so such a
        // level needs at least two bots: a lone one would have to pay twice its own reward.
        const Json& champion = levels[n]["bots"].back();
        // A bot without the key reads as -1 and fails with the message instead of throwing.
        EXPECT_EQ(champion.value("template", -1), 1) << "level " << n << ": the brawler";
        EXPECT_EQ(champion["moneyReward"].get<int>(),
                  2 * levels[n]["bots"][0]["moneyReward"].get<int>());
    }
}

// The game's own world and services on a fresh data folder where the level tutorial is done and
// weapon 0 is equipped; the flow starts in the tutorial level.
class LevelScenesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's folder.
        dir = std::filesystem::temp_directory_path() / ("sd-levels-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Assets::ClearCache();
        Assets::SetRoots({std::filesystem::path(SD_SOURCE_DIR) / "content",
                          std::filesystem::path(SD_BINARY_DIR) / "content"});
        app::RegisterAllTypes();
        // A frame and a physics step both last 0.016 s, so frame counts convert directly: 30
        // frames are 0.48 s and 120 are 1.92 s.
        world = std::make_unique<World>(
            WorldSettings{.fixedFrameTime = 0.016f, .fixedDeltaTime = 0.016f, .lockstep = true});
        app::Options options;
        options.headless = true;
        options.setPrefs = {{"16", "1"}, {"8", "0"}};
        // A fatal failure here skips the test body but not TearDown, which uses world; that is why
        // world is created before the first assertion.
        ASSERT_TRUE(app::StartServices(*world, options, dir));
        // The save data is reached statically and is not tied to this world, so it is reset here
        // and again in TearDown.
        persistence::SLS::ResetForTests();
        ASSERT_TRUE(world->Scenes().LoadBuildList(std::filesystem::path(SD_SOURCE_DIR) /
                                                  "content/build.json"));
        // Has to be set before the main scene loads, since the flow started there picks its first
        // level from it. TearDown resets it, as a static would carry over into the next test.
        flow::SceneLoader::StartScene = "TutorLevel";
        world->Scenes().LoadScene("MainScene", LoadSceneMode::Single);
    }
    void TearDown() override {
        // The scenes go first and get one more frame while the services still run; the services
        // then stop while the world they were started on still exists.
        world->Scenes().UnloadAll();
        world->StepFrames(1);
        app::StopServices(*world);
        world.reset();
        persistence::SLS::ResetForTests();
        flow::SceneLoader::StartScene.reset();
        std::filesystem::remove_all(dir);
    }
    // Steps until the level controller of `scene` has started; false after 10 s of frames.
    bool WaitFor(const std::string& scene) {
        // 625 frames of 0.016 s make the 10 s.
        for (int i = 0; i < 625; ++i) {
            world->StepFrames(1);
            // Fetched anew each frame, because a level change replaces the controller. The scene
            // name tells the new one from that of the level being left.
            flow::GameScript* g = flow::GameScript::Instance.Get();
            if (g && g->gameObject()->scene() && g->gameObject()->scene()->name == scene &&
                logs.Contains("Start: "))
                return true;
        }
        return false;
    }

    std::filesystem::path dir;
    std::unique_ptr<World> world;
    log::Capture logs;
};

TEST_F(LevelScenesTest, EveryLevelLoadsWithItsBotsHiddenBehindStandingWalls) {
    const Json levels = Levels()["levels"];
    for (std::size_t n = 0; n < levels.size(); ++n) {
        const std::string scene = n == 0 ? "TutorLevel" : "Level_" + std::to_string(n);
        SCOPED_TRACE(scene);
        // WaitFor looks for "Start: " in everything captured since the last clear, so the line has
        // to come from this level and not the one before.
        logs.Clear();
        // Level 0 is already on its way from SetUp. Each later level is loaded out of the one
        // before it, so leaving a level is tested as well.
        if (n > 0)
            flow::SceneLoader::LoadLevel(static_cast<int>(n), false);
        ASSERT_TRUE(WaitFor(scene));
        const int loadedAt = static_cast<int>(Time::frameCount);
        world->StepFrames(30);  // half a second: nobody is woken yet

        ASSERT_TRUE(flow::GameScript::Instance);
        EXPECT_TRUE(combat::PlayerScript::Instance);
        EXPECT_TRUE(combat::Joystick::Instance);
        combat::CameraScript* cam = combat::CameraScript::Instance.Get();
        ASSERT_TRUE(cam);
        EXPECT_TRUE(cam->winCamera);
        const std::size_t bots = levels[n]["bots"].size();
        EXPECT_EQ(flow::GameScript::Instance->LevelBotsCount, static_cast<int>(bots));
        // Fatal, because the loop below indexes Instances. Hidden bots are listed too, in the
        // order of the table: entry 0 is Bot_1.
        ASSERT_EQ(BotScript::Instances.size(), bots);
        for (std::size_t b = 0; b < bots; ++b) {
            BotScript* bot = BotScript::Instances[b].Get();
            ASSERT_TRUE(bot);
            EXPECT_EQ(bot->gameObject()->name, "Bot_" + std::to_string(b + 1));
            EXPECT_EQ(bot->gameObject()->scene()->name, scene) << "in the level's own scene";
            EXPECT_FALSE(bot->gameObject()->activeSelf()) << bot->gameObject()->name;
            EXPECT_EQ(bot->moneyReward, levels[n]["bots"][b]["moneyReward"].get<int>());
            ASSERT_TRUE(bot->botWall) << bot->gameObject()->name;
            EXPECT_GT(bot->botWall->position().y, 2.5f) << "standing";
            EXPECT_LT(bot->botWall->position().z, bot->transform()->position().z) << "in front";
        }
        // Tops the 30 frames above up to 120, so 90 more, by which time the first bot of a
        // numbered level must have woken.
        world->StepFrames(120 - (static_cast<int>(Time::frameCount) - loadedAt));
        EXPECT_EQ(logs.CountLevel(log::Level::Error), 0);
        if (n > 0) {
            EXPECT_TRUE(logs.Contains("Bot awake: Bot_1 at t="));
        } else {
            // The tutorial level marks its tutorial as running until it is won; the numbered
            // levels are played as after it.
            persistence::SLS::Data().IsGameTutorDone.Value(true);
        }
    }
}

TEST_F(LevelScenesTest, TheEndOfAFightPutsAwayTheStickAndCelebratesTheWinner) {
    ASSERT_TRUE(WaitFor("TutorLevel"));
    persistence::SLS::Data().IsGameTutorDone.Value(true);  // as after the tutorial's win
    for (const bool win : {true, false}) {
        SCOPED_TRACE(win ? "a win" : "a loss");
        // The second pass loads Level_1 over Level_1, where the scene name alone would match the
        // level just finished; only a fresh "Start: " line shows that the new one is running.
        logs.Clear();
        flow::SceneLoader::LoadLevel(1, false);
        ASSERT_TRUE(WaitFor("Level_1"));
        world->StepFrames(90);  // the first bot is awake
        combat::PlayerScript* player = combat::PlayerScript::Instance.Get();
        combat::CameraScript* cam = combat::CameraScript::Instance.Get();
        ASSERT_TRUE(player && cam && combat::Joystick::Instance);
        ASSERT_TRUE(player->CurrentEnemy);
        // Checked before the fight ends, so that finding it false afterwards proves a change.
        ASSERT_TRUE(cam->manyTargetsLogic);
        Ref<combat::CharacterScript> winner;
        if (win) {
            winner = player;
            // Takes the front each time and relies on Die() removing the bot from Instances; the
            // loop has no other end.
            while (!BotScript::Instances.empty()) {
                BotScript* bot = BotScript::Instances.front().Get();
                ASSERT_TRUE(bot);
                bot->Die();
            }
        } else {
            // Read before Die(), so the check does not depend on what dying does to the link.
            winner = player->CurrentEnemy;
            player->Die();
        }
        world->StepFrames(2);
        EXPECT_TRUE(logs.Contains(win ? ") Win t(" : ") Lose t("));
        EXPECT_FALSE(combat::Joystick::Instance->gameObject()->activeSelf()) << "the stick goes";
        EXPECT_FALSE(cam->manyTargetsLogic) << "the camera flies to the win camera";
        ASSERT_TRUE(winner);
        // The camera should stand at the winner's position plus winCamOffset. With a winner at z 2
        // and an offset of (3, 1, 0) that is (3, 1, 2); a winner who has since moved to z 2.03
        // gives 0.03 and still passes.
        EXPECT_NEAR(glm::length(cam->winCamera->transform()->position() -
                                winner->transform()->position() - cam->winCamOffset),
                    0, 0.05f)
            << "placed beside the winner (who may have taken a step since)";
    }
}

TEST_F(LevelScenesTest, ARebuiltPlayerGoesWithItsLevel) {
    ASSERT_TRUE(WaitFor("TutorLevel"));
    world->StepFrames(2);
    const auto players = [] {
        int n = 0;
        // The cast gives null for a bot and for an empty reference, so only living players add 1.
        for (const auto& c : combat::CharacterScript::AllInstances)
            n += dynamic_cast<combat::PlayerScript*>(c.Get()) != nullptr;
        return n;
    };
    // A Ref and not a raw pointer, so that it can be asked later whether the player was destroyed.
    Ref<combat::PlayerScript> first = combat::PlayerScript::Instance;
    ASSERT_TRUE(first);
    ASSERT_TRUE(flow::PlayerHooks::Rebuild);
    // As while a level loads: the main scene is the active one.
    ASSERT_TRUE(world->Scenes().SetActiveScene(world->Scenes().GetSceneByName("MainScene")));
    flow::PlayerHooks::Rebuild();
    world->StepFrames(3);
    EXPECT_FALSE(first);
    ASSERT_TRUE(combat::PlayerScript::Instance);
    // The new player must join the level's scene and not the active one. In MainScene it would
    // outlive the level, and the count after the next load would be 2.
    EXPECT_EQ(combat::PlayerScript::Instance->gameObject()->scene()->name, "TutorLevel");
    EXPECT_EQ(players(), 1);

    persistence::SLS::Data().IsGameTutorDone.Value(true);
    flow::SceneLoader::LoadLevel(1, false);
    ASSERT_TRUE(WaitFor("Level_1"));
    world->StepFrames(2);
    EXPECT_EQ(players(), 1) << "the rebuilt player left with the tutorial level";
    ASSERT_TRUE(combat::PlayerScript::Instance);
    EXPECT_EQ(combat::PlayerScript::Instance->gameObject()->scene()->name, "Level_1");
    // The log is not cleared in this test, so this covers the start, the rebuild and the level
    // change.
    EXPECT_EQ(logs.CountLevel(log::Level::Error), 0);
}

}  // namespace
}  // namespace sd::test
