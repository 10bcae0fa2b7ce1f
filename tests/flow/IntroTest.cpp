/*
 * Checks the two ways an intro gives way to the main scene: a check on each frame that finds the
 * video finished, and a timed wait for a video that never advances. The fixture writes a small
 * main scene to a temporary folder and gives the player a clip whose file is not there, so the
 * video time stays at 0 and the clip's length decides which way is taken. The log lines tell the
 * tests which one ran. The last test loads bad values for the next scene's name.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "flow/GameScript.h"
#include "flow/IntroScript.h"
#include "platform/core/Assets.h"
#include "platform/core/CoreTypes.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/video/VideoClip.h"
#include "platform/video/VideoPlayer.h"
#include "platform/video/VideoTypes.h"

namespace sd::flow {
namespace {

class IntroTest : public ::testing::Test {
protected:
    IntroTest() : world(WorldSettings{.fixedFrameTime = 0.02f}) {
        RegisterCoreTypes();
        RegisterVideoTypes();
        RegisterFlowTypes();
        dir = std::filesystem::temp_directory_path() / ("sd-intro-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir / "scenes");
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before any scene load.
        std::ofstream(dir / "scenes" / "MainScene.json") << R"({"objects": [{"name": "Main"}]})";
        Assets::SetRoots({dir});
        // The intro accepts only a next scene named in this list, as the last test shows.
        world.Scenes().SetBuildList({"Intro", "MainScene"});
        world.Scenes().CreateScene("Intro");
        GameObject* go = GameObject::Create("Intro");
        player = go->AddComponent<VideoPlayer>();
        go->SetActive(false);  // the clip goes in before the intro wakes
        intro = go->AddComponent<IntroScript>();
    }
    ~IntroTest() override {
        // With an error code remove_all reports failure without throwing, which a destructor must
        // not do.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::shared_ptr<VideoClip> Clip(float length) {
        auto clip = std::make_shared<VideoClip>();
        clip->length = length;
        clip->path = "video/missing.mp4";
        clip->file = dir / "missing.mp4";  // cannot be decoded: the video never advances
        return clip;
    }
    bool MainLoaded() { return world.Scenes().GetSceneByName("MainScene") != nullptr; }

    World world;
    std::filesystem::path dir;
    VideoPlayer* player = nullptr;
    IntroScript* intro = nullptr;
};

TEST_F(IntroTest, AStalledVideoStillLeadsToTheMainSceneAfterItsLengthAndOneSecond) {
    player->clip = Clip(2.0f);
    log::Capture cap;
    player->gameObject()->SetActive(true);
    // The wait is 2 s of clip and 1 s more, 150 frames of 0.02 s. 148 frames stop just short of
    // it, and the four below pass it with a little room.
    world.StepFrames(148);  // 2.96 s
    EXPECT_FALSE(MainLoaded());
    EXPECT_EQ(cap.Count("By C_Wait"), 0);
    world.StepFrames(4);
    EXPECT_TRUE(MainLoaded());
    EXPECT_EQ(world.Scenes().sceneCount(), 1);  // the intro is replaced
    EXPECT_EQ(cap.Count("Start Intro"), 1);
    EXPECT_EQ(cap.Count("By C_Wait"), 1);
    EXPECT_EQ(cap.Count("videoPlayer.time: 0"), 1);
    EXPECT_EQ(cap.Count("videoPlayer.clip.length: 2"), 1);
    // Length less video time, 2 - 0. The line after it is the matching test, 0 >= 2, which fails.
    EXPECT_EQ(cap.Count("Dif: 2"), 1);
    EXPECT_EQ(cap.Count(">=: False"), 1);
    EXPECT_EQ(cap.Count("By Update"), 0);
    EXPECT_EQ(cap.Count("Load MainScene"), 1);
}

TEST_F(IntroTest, AFinishedVideoSwitchesOnceFromTheFrameCheck) {
    // With a length of 0 the video time of 0 has already reached the end, so the frame check
    // switches long before the one second wait is up.
    player->clip = Clip(0.0f);
    log::Capture cap;
    player->gameObject()->SetActive(true);
    world.StepFrames(3);
    EXPECT_TRUE(MainLoaded());
    EXPECT_EQ(cap.Count("By Update"), 1);
    // The frames stepped after the switch must not load the scene again.
    EXPECT_EQ(cap.Count("Load MainScene"), 1);
}

TEST_F(IntroTest, ASceneToLoadAfterThatIsNoSceneIsOneLineAndKeepsTheMainScene) {
    // The first value is text but names no listed scene; the second is not text at all. Each has
    // its own message.
    const std::pair<const char*, const char*> cases[] = {
        {R"("Nowhere")",
         "object 'Next', component 'IntroScript', field 'sceneLoadAfter': no "
         "scene 'Nowhere' in the build list"},
        {"5", "field 'sceneLoadAfter': expected text"},
    };
    for (auto [value, mustName] : cases) {
        SCOPED_TRACE(value);
        log::Capture cap;
        // The object is inactive, so the intro does not start and the one error comes from loading
        // the field.
        Scene* s = world.Scenes().LoadSceneFromText(
            std::string(R"({"objects": [{"name": "Next", "active": false, "components": [
                {"type": "IntroScript", "fields": {"sceneLoadAfter": )") +
                value + "}}]}]}",
            "scenes/Intro.json");
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(cap.CountLevel(log::Level::Error), 1);
        EXPECT_TRUE(cap.Contains("scenes/Intro.json: object 'Next'"));
        EXPECT_TRUE(cap.Contains(mustName));
        // A refused value leaves the field at its default.
        EXPECT_EQ(s->GetRootGameObjects()[0]->GetComponent<IntroScript>()->sceneLoadAfter,
                  "MainScene");
    }
}

}  // namespace
}  // namespace sd::flow
