// "Level_10" in a window under Xvfb, pictured mid-fight while the scripted player plays: the
// title and the stage bar read at the top, the two fighters stand framed on the line.

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <string>
#include <vector>

#include "e2e/GameRun.h"

namespace sd::e2e {
namespace {

TEST(LevelScreenshotTest, MidFightTheTitleTheStageBarAndBothFightersShow) {
    FreshDir dir("level-shot");
    std::filesystem::create_directories(dir.path());
    const auto png = dir.path() / "level10.png";
    const GameRun run = RunGame(
        "--scene Level_10 --autoplay --set-pref 16=1 --set-pref 8=0 "
        "--seed 7 --fixed-dt 0.016 --screenshot " +
            png.string() + " --at-frame 210 --data-dir " + dir.str(),
        "xvfb-run -a -s '-screen 0 1280x1024x24' ");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(png.string().c_str(), &w, &h, &n, 4);
    ASSERT_TRUE(data) << run.output;
    std::vector<unsigned char> px(data, data + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(data);
    ASSERT_EQ(w, 540);
    ASSERT_EQ(h, 960);
    auto luma = [&](int x, int y) {
        const unsigned char* c = &px[static_cast<std::size_t>((y * w + x) * 4)];
        return 0.3f * c[0] + 0.59f * c[1] + 0.11f * c[2];
    };
    // "LEVEL 10": white letters in the title band.
    int letters = 0;
    for (int y = 85; y < 130; ++y)
        for (int x = 150; x < 390; ++x) letters += luma(x, y) > 235;
    EXPECT_GT(letters, 300) << "title";
    // The stage bar: a dark track across, the reached first marker lit.
    EXPECT_LT(luma(300, 160), 90) << "bar track";
    EXPECT_GT(luma(110, 160), luma(300, 160) + 80) << "first marker";
    // Two figures in the band above the floor line: runs of dark columns apart from each
    // other over the lit arena.
    std::vector<bool> dark(static_cast<std::size_t>(w), false);
    for (int x = 160; x < 400; ++x)
        for (int y = 440; y < 520 && !dark[static_cast<std::size_t>(x)]; ++y)
            dark[static_cast<std::size_t>(x)] = luma(x, y) < 90;
    int runs = 0, gap = 100;
    for (bool d : dark) {
        if (d && gap >= 6)
            ++runs;
        gap = d ? 0 : gap + 1;
    }
    EXPECT_GE(runs, 2) << "both fighters framed";
}

}  // namespace
}  // namespace sd::e2e
