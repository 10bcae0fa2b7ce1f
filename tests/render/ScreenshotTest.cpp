// Runs the game's render test scene in a window under Xvfb, takes the frame-30 screenshot
// and checks regions of it: lit floor, box, the box's shadow, the glow around the emissive
// bar, and the bent mesh where its bones put it.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include <glm/gtc/matrix_transform.hpp>
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "platform/math/Math.h"

namespace sd {
namespace {

struct Image {
    int w = 0, h = 0;
    std::vector<unsigned char> px;
    // Mean colour of a small square around a pixel (origin top-left), so one stray spark
    // or an edge cannot decide a check.
    Vec3 At(Vec2 p, int r = 3) const {
        Vec3 sum(0.0f);
        int n = 0;
        for (int y = static_cast<int>(p.y) - r; y <= static_cast<int>(p.y) + r; ++y)
            for (int x = static_cast<int>(p.x) - r; x <= static_cast<int>(p.x) + r; ++x) {
                if (x < 0 || y < 0 || x >= w || y >= h)
                    continue;
                const unsigned char* c = &px[static_cast<std::size_t>((y * w + x) * 4)];
                sum += Vec3(c[0], c[1], c[2]);
                ++n;
            }
        return n ? sum / static_cast<float>(n) : Vec3(0.0f);
    }
};

float Luma(Vec3 c) {
    return 0.3f * c.x + 0.59f * c.y + 0.11f * c.z;
}

// The scene's camera: at (0, 4, -8), pitched down 20 degrees, 60 degrees of vertical view.
Vec2 Project(Vec3 world, int w, int h) {
    Mat4 pose =
        glm::translate(Mat4(1.0f), Vec3(0, 4, -8)) * glm::mat4_cast(math::Euler(Vec3(20, 0, 0)));
    Mat4 view = glm::scale(Mat4(1.0f), Vec3(1, 1, -1)) * glm::inverse(pose);
    Mat4 proj = glm::perspective(60.0f * math::Deg2Rad,
                                 static_cast<float>(w) / static_cast<float>(h), 0.1f, 200.0f);
    Vec4 c = proj * view * Vec4(world, 1.0f);
    Vec2 ndc = Vec2(c) / c.w;
    return {(ndc.x * 0.5f + 0.5f) * static_cast<float>(w),
            (0.5f - ndc.y * 0.5f) * static_cast<float>(h)};
}

class ScreenshotTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        auto dir = std::filesystem::temp_directory_path() / ("sd-shot-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        auto png = dir / "out.png";
        std::string cmd = "xvfb-run -a -s '-screen 0 1280x1024x24' " + std::string(SD_GAME_BINARY) +
                          " --scene RenderTest --screenshot " + png.string() +
                          " --at-frame 30 --fixed-dt 0.016667 --seed 3 --data-dir " + dir.string() +
                          " 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        char buf[4096];
        while (p && std::fgets(buf, sizeof buf, p)) output_ += buf;
        exit_ = p ? pclose(p) : -1;
        int n = 0;
        unsigned char* data = stbi_load(png.string().c_str(), &image_.w, &image_.h, &n, 4);
        if (data) {
            image_.px.assign(data, data + static_cast<std::size_t>(image_.w) * image_.h * 4);
            stbi_image_free(data);
        }
        std::filesystem::remove_all(dir);
    }
    static Vec3 At(Vec3 world, int r = 3) {
        return image_.At(Project(world, image_.w, image_.h), r);
    }
    static inline Image image_;
    static inline std::string output_;
    static inline int exit_ = -1;
};

TEST_F(ScreenshotTest, TheWindowedRunWritesTheRequestedFrame) {
    EXPECT_EQ(exit_, 0) << output_;
    ASSERT_EQ(image_.w, 540) << output_;
    ASSERT_EQ(image_.h, 960);
}

TEST_F(ScreenshotTest, FloorBoxAndShadowShow) {
    ASSERT_FALSE(image_.px.empty()) << output_;
    Vec3 floor = At({1.0f, 0.0f, -4.0f});
    EXPECT_GT(Luma(floor), 90.0f);
    EXPECT_NEAR(floor.x, floor.z, 25.0f) << "the floor is grey";
    // The face of the box turned to the camera: orange, not floor grey.
    Vec3 box = At({-1.75f, 0.6f, -0.65f});
    EXPECT_GT(box.x, box.z + 60.0f);
    // Where the light's ray past the top of the box lands on the floor.
    Vec3 dir = math::Euler(Vec3(35, 30, 0)) * math::Forward;
    Vec3 top(-1.6f, 1.1f, 0.0f);
    Vec3 shadowPoint = top + dir * (top.y / -dir.y);
    Vec3 shadow = At(shadowPoint);
    Vec3 litBeside = At(shadowPoint + Vec3(0.0f, 0.0f, -2.2f));
    EXPECT_LT(Luma(shadow), Luma(litBeside) * 0.75f)
        << "shadow " << Luma(shadow) << " lit " << Luma(litBeside);
}

TEST_F(ScreenshotTest, TheEmissiveBarGlowsIntoItsSurroundings) {
    ASSERT_FALSE(image_.px.empty());
    // Beside the bar (0.25 units off its side, outside the bar itself), and far from it.
    Vec3 side = math::Euler(Vec3(0, 0, 20)) * math::Right;
    Vec3 glow = At(Vec3(1.8f, 1.6f, 0.0f) + side * 0.25f);
    Vec3 far = At(Vec3(1.8f, 1.6f, 0.0f) - side * 1.6f);
    EXPECT_GT(glow.z - glow.x, 40.0f) << "the glow is cyan";
    EXPECT_GT(Luma(glow), Luma(far) + 15.0f);
    EXPECT_LT(std::abs(far.z - far.x), 20.0f) << "far from the bar there is no glow";
}

TEST_F(ScreenshotTest, TheSkinnedBarBendsWhereItsBonesGo) {
    ASSERT_FALSE(image_.px.empty());
    // Four bones up the bar, each turned 25 degrees about Z from the last.
    Vec3 p(0.2f, 0.0f, 2.0f);
    for (int i = 1; i < 4; ++i)
        p += math::Euler(Vec3(0, 0, 25.0f * static_cast<float>(i - 1))) * Vec3(0, 0.6f, 0);
    Vec3 tip = p + math::Euler(Vec3(0, 0, 75)) * Vec3(0, 0.3f, 0);
    Vec3 bent = At(tip, 2);
    EXPECT_GT(bent.y, bent.x + 50.0f) << "the bent tip is green";
    // Where the bar's top would be unbent: only the background.
    Vec3 straight = At({0.2f, 2.1f, 2.0f}, 2);
    EXPECT_LT(straight.y, straight.x + 25.0f);
}

}  // namespace
}  // namespace sd

namespace sd {
namespace {

TEST(WindowFailureTest, NoWindowGivesOneLineNamingTheReasonAndExitCodeTwo) {
    auto dir = std::filesystem::temp_directory_path() / ("sd-nowin-" + std::to_string(getpid()));
    std::string cmd = "SDL_VIDEODRIVER=no-such-driver " + std::string(SD_GAME_BINARY) +
                      " --frames 3 --data-dir " + dir.string() + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_TRUE(p);
    std::string out;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    int status = pclose(p);
    std::filesystem::remove_all(dir);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2) << out;
    std::size_t at = out.find("Cannot open the game window");
    ASSERT_NE(at, std::string::npos) << out;
    std::string line = out.substr(at, out.find('\n', at) - at);
    EXPECT_NE(line.find("no-such-driver"), std::string::npos) << line;
    EXPECT_NE(line.find("--headless"), std::string::npos) << line;
}

}  // namespace
}  // namespace sd
