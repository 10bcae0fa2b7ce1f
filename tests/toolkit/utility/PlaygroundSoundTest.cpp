// The playground's sounds in the real scene with the game's services: the neon sign and the
// cart hum from the start, and the gate ticks while it holds open and falls silent when it
// closes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Options.h"
#include "app/Registration.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Assets.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "toolkit/state/ObjectTimerController.h"

namespace sd::test {
namespace {

AudioSource* SourceOn(const char* name) {
    GameObject* go = GameObject::Find(name);
    return go ? go->GetComponent<AudioSource>() : nullptr;
}

TEST(PlaygroundSound, HumsLoopFromTheStartAndTheGateTicksOnlyWhileItHolds) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    const auto data = std::filesystem::temp_directory_path() /
                      ("sd-playground-sound-" + std::to_string(::getpid()));
    std::filesystem::create_directories(data);
    log::Capture capture;
    Assets::ClearCache();
    Assets::SetRoots({std::filesystem::path(SD_SOURCE_DIR) / "content",
                      std::filesystem::path(SD_BINARY_DIR) / "content"});
    app::RegisterAllTypes();
    auto world = std::make_unique<World>(WorldSettings{.fixedFrameTime = 0.02f, .lockstep = true});
    app::Options options;
    options.headless = true;
    ASSERT_TRUE(app::StartServices(*world, options, data));
    world->Scenes().LoadSceneFile(
        std::filesystem::path(SD_SOURCE_DIR) / "content/scenes/ToolkitPlayground.json",
        LoadSceneMode::Single);
    world->StepFrames(5);

    AudioSource* tick = SourceOn("Gate");
    ASSERT_NE(tick, nullptr);
    ASSERT_NE(SourceOn("NeonSign"), nullptr);
    ASSERT_NE(SourceOn("Cart"), nullptr);
    EXPECT_TRUE(SourceOn("NeonSign")->isPlaying());
    EXPECT_TRUE(SourceOn("Cart")->isPlaying());
    EXPECT_FALSE(tick->isPlaying());

    GameObject::Find("Gate")->GetComponent<toolkit::ObjectTimerController>()->StartTimer();
    world->StepFrames(10);
    EXPECT_TRUE(tick->isPlaying());
    world->StepFrames(200);  // 4 s into the 5 s hold
    EXPECT_TRUE(tick->isPlaying());
    world->StepFrames(60);  // closed again
    EXPECT_FALSE(tick->isPlaying());

    EXPECT_EQ(capture.CountLevel(log::Level::Warning) + capture.CountLevel(log::Level::Error), 0);
    world->Scenes().UnloadAll();  // while sound and physics still exist for the last calls
    app::StopServices(*world);
    world.reset();
    std::filesystem::remove_all(data);
}

}  // namespace
}  // namespace sd::test
