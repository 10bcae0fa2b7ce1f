// A video image shows the player's newest picture, and plain colour before the first one.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "platform/core/CoreTypes.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/ui/VideoImage.h"
#include "platform/video/VideoClip.h"
#include "platform/video/VideoPlayer.h"
#include "platform/video/VideoSystem.h"
#include "platform/video/VideoTypes.h"
#include "platform/video/VideoWriter.h"

namespace sd::test {
namespace {

// Two seconds of solid red at 10 pictures a second.
bool WriteRedClip(const std::filesystem::path& file) {
    VideoWriter writer;
    if (!writer.Open(file, 32, 16, 10))
        return false;
    std::vector<std::uint8_t> red(32 * 16 * 4);
    for (std::size_t i = 0; i < red.size(); i += 4) red[i] = red[i + 3] = 255;
    for (int i = 0; i < 20; ++i)
        if (!writer.AddFrame(red.data()))
            return false;
    return writer.Finish();
}

TEST(VideoImageTest, ShowsThePlayersPictureAndPlainColourBeforeIt) {
    // The picture shown at a frame is the one due then: the player waits for the decoder.
    World world(WorldSettings{.fixedFrameTime = 0.05f, .lockstep = true});
    RegisterCoreTypes();
    RegisterVideoTypes();
    VideoSystem video;
    world.AddSystem(&video);
    world.Scenes().CreateScene("Test");
    auto file = std::filesystem::temp_directory_path() /
                ("sd-videoimage-" + std::to_string(getpid()) + ".mkv");
    ASSERT_TRUE(WriteRedClip(file));
    auto clip = VideoClip::Open(file, "video/red.mkv");
    ASSERT_NE(clip, nullptr);

    GameObject* go = GameObject::Create("Screen");
    auto* player = go->AddComponent<VideoPlayer>();
    auto* image = go->AddComponent<VideoImage>();
    image->player = player;
    player->clip = clip;
    const UiRect rect{0, 0, 100, 50};

    GraphicMesh before;
    image->Populate(before, rect);
    ASSERT_EQ(before.parts.size(), 1u);
    EXPECT_EQ(before.parts[0].bitmap, nullptr);  // nothing decoded yet: plain colour
    EXPECT_EQ(before.parts[0].vertices.size(), 6u);

    player->Play();
    world.StepFrames(4);
    ASSERT_GT(player->frameCount(), 0);
    GraphicMesh during;
    image->Populate(during, rect);
    ASSERT_EQ(during.parts.size(), 1u);
    const auto& bmp = during.parts[0].bitmap;
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(bmp->width, 32);
    EXPECT_EQ(bmp->height, 16);
    EXPECT_GT(bmp->rgba[0], 200);  // red
    EXPECT_LT(bmp->rgba[1], 60);
    EXPECT_LT(bmp->rgba[2], 60);
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace sd::test
