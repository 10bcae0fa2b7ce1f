// A video image shows the player's newest picture, and plain colour before the first one.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/core/CoreTypes.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/ui/VideoImage.h"
#include "platform/video/VideoClip.h"
#include "platform/video/VideoPlayer.h"
#include "platform/video/VideoSystem.h"
#include "platform/video/VideoTypes.h"
#include "support/MediaWriter.h"

namespace sd::test {
namespace {

// Two seconds of solid red at 10 frames a second.
bool WriteRedClip(const std::filesystem::path& file) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_FFV1);
    if (!codec) codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    MediaWriter w;
    bool ok = w.Open(file, "matroska", codec, [](AVCodecContext* c) {
        c->width = 32;
        c->height = 16;
        c->time_base = AVRational{1, 10};
        c->framerate = AVRational{10, 1};
        c->pix_fmt = AV_PIX_FMT_YUV420P;
        c->gop_size = 1;
    });
    AVFrame* f = w.Frame();
    for (int i = 0; ok && i < 20; ++i) {
        ok = av_frame_make_writable(f) >= 0;
        for (int row = 0; row < f->height; ++row) std::fill_n(f->data[0] + row * f->linesize[0], f->width, 81);
        for (int row = 0; row < f->height / 2; ++row) {
            std::fill_n(f->data[1] + row * f->linesize[1], f->width / 2, 90);
            std::fill_n(f->data[2] + row * f->linesize[2], f->width / 2, 240);
        }
        f->pts = i;
        ok = ok && w.Send(f);
    }
    return ok && w.Finish();
}

TEST(VideoImageTest, ShowsThePlayersPictureAndPlainColourBeforeIt) {
    World world(WorldSettings{.fixedFrameTime = 0.05f});
    RegisterCoreTypes();
    RegisterVideoTypes();
    VideoSystem video;
    world.AddSystem(&video);
    world.Scenes().CreateScene("Test");
    auto file = std::filesystem::temp_directory_path() / ("sd-videoimage-" + std::to_string(getpid()) + ".mkv");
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
