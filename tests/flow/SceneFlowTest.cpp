#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "flow/GameScript.h"
#include "flow/LoadScreen.h"
#include "flow/MainScript.h"
#include "flow/SceneLoader.h"
#include "persistence/SLS.h"
#include "platform/core/Assets.h"
#include "platform/core/CoreTypes.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiTypes.h"

namespace sd::flow {
namespace {

using persistence::SLS;

TEST(LoopRuleTest, WinningMovesAlongAndLoopsWithGreaterOrEqual) {
    struct Case {
        int level, scenes, extra, first, expected;
    };
    // With 34 scenes and 4 extra ones the last level is 30. Below it a win adds one; from 30
    // upwards it returns to the first level of the loop, 11.
    const Case cases[] = {
        {0, 34, 4, 11, 1},    // the tutorial leads to level 1
        {29, 34, 4, 11, 30},  // S - E - 1 leads to S - E
        {30, 34, 4, 11, 11},  // the last level leads back into the loop
        {45, 34, 4, 11, 11},  // a stored level above S - E (the build shrank) too
        {11, 34, 4, 11, 12},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SceneLoader::NextLevel(c.level, c.scenes, c.extra, c.first), c.expected)
            << "level " << c.level;
    }
}

class SceneFlowTest : public ::testing::Test {
protected:
    SceneFlowTest() : world(WorldSettings{.fixedFrameTime = 0.02f}) {
        RegisterCoreTypes();
        RegisterUiTypes();
        RegisterFlowTypes();
        PrefStore::SetCurrent(PrefStore::CreateInMemory());
        SLS::ResetForTests();
        dir = std::filesystem::temp_directory_path() / ("sd-flow-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir / "scenes");
        Write("MainScene", R"({"objects": [
            {"name": "Main", "components": [{"type": "MainScript", "fields": {"ExtraLevelsCount": 4, "FirstInLvlLoop": 2}}]},
            {"name": "LoadScreen", "active": false, "components": [
                {"type": "LoadScreen", "fields": {"fakeLoadTime": 0.1, "barFill": {"ref": "bar"}}}],
             "children": [{"id": "bar", "name": "Bar", "components": [{"type": "Image", "fields": {"fillAmount": 0.5}}]}]}]})");
        Write("HUB", R"({"objects": [{"name": "Hub", "components": [{"type": "HubScript"}]}]})");
        for (const char* level : {"TutorLevel", "Level_1", "Level_2", "Level_3"})
            Write(level,
                  R"({"objects": [{"name": "Level", "components": [{"type": "GameScript"}]}]})");
        world.Scenes().SetBuildList(
            {"Intro", "MainScene", "HUB", "TutorLevel", "Level_1", "Level_2", "Level_3"});
        Assets::SetRoots({dir});
        world.Scenes().LoadScene("MainScene", LoadSceneMode::Single);
    }
    ~SceneFlowTest() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void Write(const std::string& scene, const std::string& json) {
        std::ofstream(dir / "scenes" / (scene + ".json")) << json;
    }
    std::string Content() {
        Scene* s = world.Scenes().GetSceneAt(1);
        return s ? s->name : "";
    }
    World world;
    std::filesystem::path dir;
};

TEST_F(SceneFlowTest, FreshStartLoadsTheHubBesideTheMainSceneWithoutTheFill) {
    world.Step();  // the main scene loads; its bootstrap asks for the hub
    world.Step();  // the hub loads
    ASSERT_EQ(world.Scenes().sceneCount(), 2);
    EXPECT_EQ(world.Scenes().GetSceneAt(0)->name, "MainScene");
    EXPECT_EQ(Content(), "HUB");
    EXPECT_EQ(world.Scenes().GetActiveScene()->name, "HUB");
    EXPECT_TRUE(HubScript::Instance);
    EXPECT_EQ(LoadScreen::Instance->barFill->fillAmount, 0.5f);  // never touched
    EXPECT_FALSE(LoadScreen::Instance->gameObject()->activeSelf());
}

TEST_F(SceneFlowTest, PlayLoadsTheTutorialWhateverTheLevelUntilTheTutorialIsDone) {
    world.StepFrames(2);
    // Value with an argument writes and without one reads. Level 2 is stored first to show that
    // the unfinished tutorial overrides it; the same number leads to Level_2 once the flag is set.
    SLS::Data().Level.Value(2);
    SceneLoader::LoadCurrentLevel();
    EXPECT_TRUE(LoadScreen::Instance->gameObject()->activeSelf());
    // The fill takes five of these frames, and the other three leave room for the swap.
    world.StepFrames(8);  // 0.1 s of fill, then the swap
    EXPECT_EQ(Content(), "TutorLevel");
    EXPECT_EQ(world.Scenes().sceneCount(), 2);
    EXPECT_FALSE(HubScript::Instance);  // the hub's scene is gone
    EXPECT_TRUE(GameScript::Instance);
    EXPECT_FALSE(LoadScreen::Instance->gameObject()->activeSelf());

    SLS::Data().IsGameTutorDone.Value(true);
    SceneLoader::LoadCurrentLevel();
    world.StepFrames(8);
    EXPECT_EQ(Content(), "Level_2");
}

TEST_F(SceneFlowTest, WinningAndLosingMoveTheCounters) {
    world.StepFrames(2);
    // LevelEnd counts a finished play and leaves the level alone; only WinLevel moves the level.
    // Two ends and one win therefore give 2 and 1.
    SceneLoader::LevelEnd();  // a lost play
    EXPECT_EQ(SLS::Data().LevelsPassed.Value(), 1);
    EXPECT_EQ(SLS::Data().Level.Value(), 0);
    SceneLoader::LevelEnd();
    SceneLoader::WinLevel();
    EXPECT_EQ(SLS::Data().LevelsPassed.Value(), 2);
    EXPECT_EQ(SLS::Data().Level.Value(), 1);
    SLS::Data().Level.Value(3);  // S - E = 3 here: the last level loops to FirstInLvlLoop
    SceneLoader::WinLevel();
    EXPECT_EQ(SLS::Data().Level.Value(), 2);
}

TEST_F(SceneFlowTest, LoadLevelByNumberWritesTheLevelEvenWhenUnchanged) {
    world.StepFrames(2);
    int writes = 0;
    // Counts notifications, not changes: the level is 0 already, yet each of the two loads must
    // report its write.
    SLS::Data().Level.OnValueChanged.AddListener([&](int) { ++writes; });
    SceneLoader::LoadLevel(0, false);
    SceneLoader::LoadLevel(0, false);
    EXPECT_EQ(writes, 2);
}

// A store whose tutorial is done before its first win ("16" = 1, "1" = 0) asks for level 0:
// that is the tutorial level, and winning it moves on to level 1.
TEST_F(SceneFlowTest, LevelZeroWithTheTutorialDoneLoadsTheTutorialLevel) {
    world.StepFrames(2);
    SLS::Data().IsGameTutorDone.Value(true);
    SceneLoader::LoadCurrentLevel();
    world.StepFrames(8);
    EXPECT_EQ(Content(), "TutorLevel");
    EXPECT_EQ(SLS::Data().Level.Value(), 0);
    SceneLoader::RestartLevel();
    world.StepFrames(8);
    EXPECT_EQ(Content(), "TutorLevel");
    SceneLoader::LevelEnd();
    SceneLoader::WinLevel();
    EXPECT_EQ(SLS::Data().Level.Value(), 1);
    SceneLoader::LoadExtraLevel(ExtraLevel::HUB, false);
    world.StepFrames(8);
    SceneLoader::LoadCurrentLevel();
    world.StepFrames(8);
    EXPECT_EQ(Content(), "Level_1");
}

// Play, restart or next tapped again before the bar fills: the second request is dropped
// with one warning and one content scene stands beside the main scene.
TEST_F(SceneFlowTest, ASceneChangeAskedForDuringAnotherIsDropped) {
    world.StepFrames(2);
    SLS::Data().IsGameTutorDone.Value(true);
    SLS::Data().Level.Value(2);
    struct Case {
        const char* what;
        void (*ask)();
        const char* lands;
    };
    const Case cases[] = {
        {"play", &SceneLoader::LoadCurrentLevel, "Level_2"},
        {"restart", &SceneLoader::RestartLevel, "Level_2"},
        {"next", [] { SceneLoader::LoadExtraLevel(ExtraLevel::HUB, false); }, "HUB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log::Capture cap;
        c.ask();
        world.StepFrames(2);
        c.ask();  // the bar is still filling
        world.StepFrames(2);
        c.ask();
        world.StepFrames(10);
        EXPECT_EQ(cap.Count(log::Level::Warning, "a scene change is already under way"), 2);
        EXPECT_EQ(world.Scenes().sceneCount(), 2);
        EXPECT_EQ(Content(), c.lands);
        // Once the scene has loaded, the next request goes through again.
        EXPECT_FALSE(LoadScreen::Instance->gameObject()->activeSelf());
    }
}

TEST_F(SceneFlowTest, FillBarRunsItsActionInTheFrameTheSummedFrameTimesReachTheLoadTime) {
    world.StepFrames(2);
    // A full second makes the frame count sensitive to rounding: fifty float additions of 0.02
    // need not land exactly on 1, and the action must still run in frame 50, not 51.
    LoadScreen::Instance->fakeLoadTime = 1.0f;
    std::int64_t ranAt = -1;
    std::int64_t shownAt = Time::frameCount;
    // Called between steps, so the frame number taken above belongs to a finished frame and the
    // first frame of filling is the next one. Sixty frames run ten past the expected end.
    LoadScreen::Instance->Show([&] { ranAt = Time::frameCount; });
    world.StepFrames(60);
    EXPECT_EQ(ranAt - shownAt, 50);  // fifty frames of 0.02 s
    EXPECT_GE(LoadScreen::Instance->barFill->fillAmount, 0.9999f);
}

}  // namespace
}  // namespace sd::flow
