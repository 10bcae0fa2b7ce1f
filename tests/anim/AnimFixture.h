/*
 * Gives each animation test its own World, AnimationSystem and content folder, and undoes the
 * shared asset state afterwards.
 */
#pragma once
// A headless world stepping 1/50 s frames with the animation system plugged in, and a
// temporary content folder for clip and controller files.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/anim/AnimTypes.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/core/Assets.h"
#include "platform/core/CoreTypes.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"

namespace sd::test {

class AnimTest : public ::testing::Test {
protected:
    // The counter keeps tests of one process apart and the process id keeps processes apart. The
    // asset cache is shared and tests reuse relative file names, so it is cleared before the root
    // moves to the new folder.
    AnimTest() : world(WorldSettings{.fixedFrameTime = 0.02f, .fixedDeltaTime = 0.02f}) {
        RegisterCoreTypes();
        RegisterAnimTypes();
        world.Scenes().CreateScene("Test");
        world.AddSystem(&animation);
        static int counter = 0;
        dir = std::filesystem::temp_directory_path() /
              ("sd-anim-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(dir);
        Assets::ClearCache();
        Assets::SetRoots({dir});
    }
    ~AnimTest() override {
        // Members are destroyed in reverse order, animation before world, so the world must let go
        // of the system first.
        world.RemoveSystem(&animation);
        Assets::ClearCache();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // The temporary stream closes at the end of the statement, so the file can be loaded straight
    // away.
    void Write(const std::string& rel, const std::string& text) {
        std::filesystem::create_directories((dir / rel).parent_path());
        std::ofstream(dir / rel) << text;
    }

    World world;
    AnimationSystem animation;
    std::filesystem::path dir;
};

}  // namespace sd::test
