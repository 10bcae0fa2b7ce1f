// The demo hall run by the real game from its input script: headless to the end without a
// warning, and in a window under Xvfb, where the first picture shows the ember stump at the
// left elbow and the forearm gone from it.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "platform/math/Math.h"

namespace sd {
namespace {

struct GameRun {
    std::string output;
    int exitCode = -1;
};

GameRun Game(const std::string& dir, const std::string& args) {
    const std::string cmd = "cd " + dir + " && " + args + " 2>&1";
    GameRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return r;
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
    const int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string FreshDir(const std::string& tag) {
    auto dir = std::filesystem::temp_directory_path() /
               ("sd-toolkit-" + tag + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

std::string DemoArgs(const std::string& dir) {
    return std::string(SD_GAME_BINARY) + " --scene ToolkitPhysics --input-script " + SD_SOURCE_DIR +
           "/content/demos/ToolkitPhysics.jsonl --fixed-dt 0.02 --data-dir " + dir + "/data";
}

TEST(DemoRunTest, TheScriptPlaysToTheEndWithoutAWarning) {
    const std::string dir = FreshDir("run");
    const GameRun run = Game(dir, DemoArgs(dir) + " --headless --frames 1500");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Stopped after 1500 frames"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("[warning]"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("[error]"), std::string::npos) << run.output;
    std::filesystem::remove_all(dir);
}

// The hall's camera: at (0, 1.8, -4.5), pitched down 8 degrees, 55 degrees of vertical view.
Vec2 Project(Vec3 world, int w, int h) {
    const Mat4 pose = glm::translate(Mat4(1.0f), Vec3(0, 1.8f, -4.5f)) *
                      glm::mat4_cast(math::Euler(Vec3(8, 0, 0)));
    const Mat4 view = glm::scale(Mat4(1.0f), Vec3(1, 1, -1)) * glm::inverse(pose);
    const Mat4 proj = glm::perspective(55.0f * math::Deg2Rad,
                                       static_cast<float>(w) / static_cast<float>(h), 0.1f, 200.0f);
    const Vec4 c = proj * view * Vec4(world, 1.0f);
    const Vec2 ndc = Vec2(c) / c.w;
    return {(ndc.x * 0.5f + 0.5f) * static_cast<float>(w),
            (0.5f - ndc.y * 0.5f) * static_cast<float>(h)};
}

TEST(DemoRunTest, TheFirstPictureShowsTheEmberStumpWhereTheForearmWas) {
    const std::string dir = FreshDir("shot");
    const GameRun run =
        Game(dir, "xvfb-run -a -s '-screen 0 1280x1024x24' " + DemoArgs(dir) + " --frames 520");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load((dir + "/toolkit-physics-cuts.png").c_str(), &w, &h, &n, 4);
    ASSERT_NE(data, nullptr) << run.output;
    auto pixel = [&](int x, int y) {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        const unsigned char* c = data + static_cast<std::size_t>((y * w + x) * 4);
        return Vec3(c[0], c[1], c[2]);
    };
    // Ember orange around the left elbow (the stump of the cut forearm).
    const Vec2 elbow = Project({0.48f, 1.5f, 0}, w, h);
    int ember = 0;
    for (int y = -20; y <= 20; ++y)
        for (int x = -20; x <= 20; ++x) {
            const Vec3 c = pixel(static_cast<int>(elbow.x) + x, static_cast<int>(elbow.y) + y);
            if (c.x > 170 && c.y > 60 && c.z < 150 && c.x > c.z + 80)  // orange to hot yellow
                ++ember;
        }
    EXPECT_GT(ember, 4) << "no ember stump at " << elbow.x << "," << elbow.y;
    // Where the forearm stood, the dark hall shows through.
    const Vec2 mid = Project({0.66f, 1.5f, 0}, w, h);
    const Vec3 c = pixel(static_cast<int>(mid.x), static_cast<int>(mid.y));
    EXPECT_LT(0.3f * c.x + 0.59f * c.y + 0.11f * c.z, 50.0f) << "the forearm is still there";
    // And the untouched right forearm still stands out against it.
    const Vec2 right = Project({-0.62f, 1.5f, 0}, w, h);
    const Vec3 r = pixel(static_cast<int>(right.x), static_cast<int>(right.y));
    EXPECT_GT(0.3f * r.x + 0.59f * r.y + 0.11f * r.z, 60.0f);
    stbi_image_free(data);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace sd
