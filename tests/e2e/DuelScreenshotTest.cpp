// The duel test scene in a window under Xvfb, pictured at frame 300 of its script while the
// finger holds the joystick: the stick shows where the finger went down, the blade glows, and
// the two fighters stand apart on the line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "e2e/GameRun.h"

namespace sd::e2e {
namespace {

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> px;
    const unsigned char* At(int x, int y) const {
        return &px[static_cast<std::size_t>((y * w + x) * 4)];
    }
    float Luma(int x, int y) const {
        const unsigned char* c = At(x, y);
        return 0.3f * c[0] + 0.59f * c[1] + 0.11f * c[2];
    }
};

class DuelScreenshotTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static FreshDir dir("duel-shot");
        std::filesystem::create_directories(dir.path());
        const auto png = dir.path() / "duel.png";
        run_ = RunGame("--scene DuelTest --input-script " + std::string(SD_SOURCE_DIR) +
                           "/tests/e2e/data/walk_and_strike.jsonl --seed 5 --fixed-dt 0.016 "
                           "--screenshot " +
                           png.string() + " --at-frame 300 --data-dir " + dir.str(),
                       "xvfb-run -a -s '-screen 0 1280x1024x24' ");
        int n = 0;
        if (unsigned char* data = stbi_load(png.string().c_str(), &shot_.w, &shot_.h, &n, 4)) {
            shot_.px.assign(data, data + static_cast<std::size_t>(shot_.w) * shot_.h * 4);
            stbi_image_free(data);
        }
    }
    static inline GameRun run_;
    static inline Picture shot_;
};

TEST_F(DuelScreenshotTest, TheStickTheBladeAndBothFightersShow) {
    ASSERT_EQ(run_.exitCode, 0) << run_.output;
    ASSERT_EQ(shot_.w, 540) << run_.output;
    ASSERT_EQ(shot_.h, 960);
    // The script pressed at (150, 700) and holds the finger 40 px to the right: the ring is
    // there, bluish over the dark, and the knob lighter still where the finger is.
    const unsigned char* ring = shot_.At(110, 700);
    EXPECT_GT(ring[2], ring[0] + 25) << "ring";
    EXPECT_GT(shot_.Luma(110, 700), shot_.Luma(470, 880) + 20) << "ring against the backdrop";
    EXPECT_GT(shot_.Luma(190, 700), shot_.Luma(110, 700) + 30) << "knob under the finger";

    // The blade's glow: strongly cyan pixels above the floor.
    int glow = 0;
    for (int y = 250; y < 520; ++y)
        for (int x = 0; x < shot_.w; ++x) {
            const unsigned char* c = shot_.At(x, y);
            glow += c[2] > 200 && c[1] > 170 && c[0] < 170;
        }
    EXPECT_GT(glow, 30) << "blade glow pixels";

    // Two figures: columns of the band above the floor that hold something lit, in two runs
    // with dark between them.
    std::vector<bool> lit(static_cast<std::size_t>(shot_.w), false);
    for (int x = 0; x < shot_.w; ++x)
        for (int y = 430; y < 505 && !lit[static_cast<std::size_t>(x)]; ++y)
            lit[static_cast<std::size_t>(x)] = shot_.Luma(x, y) > 70;
    int runs = 0, gap = 100;
    for (bool l : lit) {
        if (l && gap >= 15)
            ++runs;
        gap = l ? 0 : gap + 1;
    }
    EXPECT_GE(runs, 2) << "the fighters stand apart";
}

}  // namespace
}  // namespace sd::e2e
