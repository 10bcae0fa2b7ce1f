// The UI test scene: loads, draws the coloured word in its colour and the dial's quarter
// fill in the right quadrant. The picture is drawn by a small software rasteriser from the
// draw list (headless, always), and by the real renderer under Xvfb when a display is there.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "UiFixture.h"
#include "platform/core/Assets.h"
#include "platform/core/Time.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Sprite.h"

namespace sd::test {
namespace {

struct Frame {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // rows from the top
    // Takes y from the bottom, as the UI does, while rows are stored from the top: at a height of
    // 960, yUp 0 reads row 959. There is no range check, so the caller must stay inside the
    // picture.
    Vec4 At(int x, int yUp) const {
        std::size_t i = (static_cast<std::size_t>(height - 1 - yUp) * width + x) * 4;
        return Vec4(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]) / 255.0f;
    }
};

// Nearest-texel triangles with straight alpha blending: enough to see what the UI draws.
Frame Rasterise(const UiDrawList& list, int w, int h) {
    Frame pic{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4, 0)};
    // Sets the alpha byte of each pixel, which makes the background opaque black. The blending
    // below writes only the three colour bytes.
    for (std::size_t i = 3; i < pic.rgba.size(); i += 4) pic.rgba[i] = 255;
    // Batches are drawn in list order, so later ones cover earlier ones.
    for (const UiBatch& b : list.batches) {
        for (std::size_t t = 0; t + 2 < b.vertices.size(); t += 3) {
            const UiVertex &a = b.vertices[t], &c1 = b.vertices[t + 1], &c2 = b.vertices[t + 2];
            // Twice the signed area. The sign is kept on purpose: the edge values below carry the
            // same sign, so dividing by it makes both windings work.
            float area = (c1.position.x - a.position.x) * (c2.position.y - a.position.y) -
                         (c2.position.x - a.position.x) * (c1.position.y - a.position.y);
            // A triangle without area covers nothing and would lead to a division by zero.
            if (std::abs(area) < 1e-6f)
                continue;
            // The box around the triangle is cut to the picture, which keeps the pixel writes
            // below within the buffer. A triangle wholly outside gives an empty loop.
            int x0 = std::max(0, static_cast<int>(std::floor(
                                     std::min({a.position.x, c1.position.x, c2.position.x}))));
            int x1 = std::min(w - 1, static_cast<int>(std::ceil(
                                         std::max({a.position.x, c1.position.x, c2.position.x}))));
            int y0 = std::max(0, static_cast<int>(std::floor(
                                     std::min({a.position.y, c1.position.y, c2.position.y}))));
            int y1 = std::min(h - 1, static_cast<int>(std::ceil(
                                         std::max({a.position.y, c1.position.y, c2.position.y}))));
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    // Pixels are tested at their centres, hence the half.
                    Vec2 p(x + 0.5f, y + 0.5f);
                    if (b.clip && !b.clip->Contains(p))
                        continue;
                    auto edge = [&](Vec2 u, Vec2 v) {
                        return (v.x - u.x) * (p.y - u.y) - (p.x - u.x) * (v.y - u.y);
                    };
                    // Each weight is the part of the area opposite its corner: l0 is 1 at the
                    // first corner and 0 along the far edge. A negative weight means the point is
                    // outside.
                    float l0 = edge(c1.position, c2.position) / area,
                          l1 = edge(c2.position, a.position) / area;
                    float l2 = 1.0f - l0 - l1;
                    if (l0 < 0 || l1 < 0 || l2 < 0)
                        continue;
                    Vec4 col = a.color * l0 + c1.color * l1 + c2.color * l2;
                    if (b.bitmap) {
                        Vec2 uv = a.uv * l0 + c1.uv * l1 + c2.uv * l2;
                        // A coordinate of exactly 1 would give the column after the last, so the
                        // index is held to width - 1.
                        int tx = std::clamp(static_cast<int>(uv.x * b.bitmap->width), 0,
                                            b.bitmap->width - 1);
                        int ty = std::clamp(static_cast<int>(uv.y * b.bitmap->height), 0,
                                            b.bitmap->height - 1);
                        const std::uint8_t* s =
                            &b.bitmap
                                 ->rgba[(static_cast<std::size_t>(ty) * b.bitmap->width + tx) * 4];
                        // The texel tints the vertex colour, and its alpha multiplies in too, so
                        // clear parts of a sprite leave the picture as it was.
                        col *= Vec4(s[0], s[1], s[2], s[3]) / 255.0f;
                    }
                    std::uint8_t* d = &pic.rgba[(static_cast<std::size_t>(h - 1 - y) * w + x) * 4];
                    // Half-transparent white over black gives 255 x 0.5 = 127.5, rounded to 128.
                    for (int k = 0; k < 3; ++k)
                        d[k] = static_cast<std::uint8_t>(
                            std::lround(col[k] * 255.0f * col.w + d[k] * (1.0f - col.w)));
                }
        }
    }
    return pic;
}

class UiSceneTest : public UiTest {
protected:
    UiSceneTest() {
        Assets::SetRoots({std::filesystem::path(SD_SOURCE_DIR) / "content"});
        // The fixture's own canvas is switched off, so what is drawn and hit comes from the loaded
        // scene.
        canvas->gameObject()->SetActive(false);
        std::string text;
        // A constructor cannot use the ASSERT macros, so a failed read is only recorded here. The
        // tests check the loaded scene before they use it.
        EXPECT_TRUE(Assets::ReadText(
            std::filesystem::path(SD_SOURCE_DIR) / "content/scenes/UITest.json", text));
        loaded = world.Scenes().LoadSceneFromText(text, "UITest");
    }
    Scene* loaded = nullptr;
};

// Counts pixels in a screen rectangle that pass a test.
int Count(const Frame& p, UiRect r, const std::function<bool(Vec4)>& pass) {
    int n = 0;
    // The bounds are cut to whole pixels and the far edge is left out, so a 90 x 90 rectangle
    // counts at most 8100. Pixels outside the picture are dropped before At is called.
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x)
            if (x >= 0 && y >= 0 && x < p.width && y < p.height && pass(p.At(x, y)))
                ++n;
    return n;
}

// White fails on its green and blue, while red that is slightly blended with the dark background
// still passes.
bool IsRed(Vec4 c) {
    return c.x > 0.8f && c.y < 0.35f && c.z < 0.35f;
}
bool IsGreen(Vec4 c) {
    return c.y > 0.6f && c.x < 0.4f && c.z < 0.5f;
}

// The scale is the number of pixels per layout unit, 0.5 for a picture 960 high, so one set of
// measures serves any size.
void CheckPicture(const Frame& pic, float scale) {
    // The title's red word; the rest of the title is white, so only the word is red.
    UiRect title{0, pic.height - 400 * scale, static_cast<float>(pic.width), 400 * scale};
    // Red has to appear in the top 400 units and nowhere below them.
    EXPECT_GT(Count(pic, title, IsRed), 100);
    EXPECT_EQ(Count(pic, {0, 0, static_cast<float>(pic.width), pic.height - 400 * scale}, IsRed),
              0);
    // The dial: 400 x 400 centred 420 above the middle, filled clockwise from the top by a
    // quarter: the upper-right quadrant is green, the other three are not.
    Vec2 c(pic.width * 0.5f, pic.height * 0.5f + 420 * scale);
    // Each sampled square starts 10 units from the dial's centre and ends at 190 of its 200, clear
    // of the seams and the rim. At a scale of 0.5 that is 90 pixels a side, so over 7695 of 8100
    // must be green.
    float q = 180 * scale, m = 10 * scale;
    EXPECT_GT(Count(pic, {c.x + m, c.y + m, q, q}, IsGreen), static_cast<int>(q * q * 0.95f));
    EXPECT_EQ(Count(pic, {c.x - m - q, c.y + m, q, q}, IsGreen), 0);
    EXPECT_EQ(Count(pic, {c.x - m - q, c.y - m - q, q, q}, IsGreen), 0);
    EXPECT_EQ(Count(pic, {c.x + m, c.y - m - q, q, q}, IsGreen), 0);
}

TEST_F(UiSceneTest, DrawsTheColouredWordAndTheQuarterFill) {
    ASSERT_NE(loaded, nullptr);
    Screen::width = 540, Screen::height = 960;
    world.StepFrames(2);
    ASSERT_GT(ui.drawList().VertexCount(), 100u);
    Frame pic = Rasterise(ui.drawList(), 540, 960);
    CheckPicture(pic, 0.5f);
    // The picture is saved after the checks, and as those do not stop the test, it is there to
    // look at even when one of them fails.
    std::filesystem::path out = std::filesystem::path(SD_BINARY_DIR) / "ui_test_scene.png";
    EXPECT_TRUE(RenderSystem::WritePng(out, pic.width, pic.height, pic.rgba));
}

TEST_F(UiSceneTest, GridButtonsScrollAndTheTileCanBeDropped) {
    ASSERT_NE(loaded, nullptr);
    world.StepFrames(1);
    auto* content = GameObject::Find("Content")->GetComponent<RectTransform>();
    // Four rows of 160, three gaps of 30 and 30 at each end make 790.
    EXPECT_NEAR(content->rect().height, 30 + 4 * 160 + 3 * 30 + 30, 0.01f);
    Vec2 button = ScreenOf(GameObject::Find("Button4")->GetComponent<RectTransform>());
    Touch(PointerPhase::Began, button);
    world.StepFrames(1);
    // The drag starts on a button, and the scroll view has to take it over. The check below asks
    // for more than 50 of the 60, which leaves some slack.
    Touch(PointerPhase::Moved, button + Vec2(0, 60));
    world.StepFrames(1);
    Touch(PointerPhase::Ended, button + Vec2(0, 60));
    world.StepFrames(1);
    EXPECT_GT(content->anchoredPosition.y, 50);
}

// The real renderer, when a display is there (xvfb-run ctest); skipped otherwise.
TEST_F(UiSceneTest, ScreenshotUnderXvfb) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    std::string why;
    // Creation can fail even with a display set. The reason is then shown and the test is skipped,
    // not failed.
    auto render = RenderSystem::Create({.headless = false, .width = 540, .height = 960}, &why);
    if (!render)
        GTEST_SKIP() << why;
    // The fixture's UI system is cut off and taken out, so that it does not run beside the real
    // one.
    ui.SetDrawSink(nullptr);
    world.RemoveSystem(&ui);
    UiSystem real;  // wired to the overlay and the touches
    world.AddSystem(&real);
    world.AddSystem(render.get());
    std::filesystem::path out = std::filesystem::path(SD_BINARY_DIR) / "ui_test_scene_xvfb.png";
    // A picture left by an earlier run would satisfy the check for existence below.
    std::filesystem::remove(out);
    // The shot is due three frames from now and four are stepped, so it falls within them.
    render->RequestScreenshot(out, Time::frameCount + 3);
    world.StepFrames(4);
    // Both systems are locals that end with this test while the world belongs to the fixture, so
    // they must be taken out again. This is done before the ASSERT lines, which may leave the test
    // early.
    world.RemoveSystem(render.get());
    world.RemoveSystem(&real);
    world.AddSystem(&ui);
    ASSERT_TRUE(std::filesystem::exists(out));
    auto bmp = Sprite::LoadBitmap(out);
    ASSERT_TRUE(bmp);
    Frame pic{bmp->width, bmp->height, bmp->rgba};
    // The scale comes from the saved picture's own height, measured against the 1920 units of the
    // layout.
    CheckPicture(pic, static_cast<float>(pic.height) / 1920.0f);
}

}  // namespace
}  // namespace sd::test
