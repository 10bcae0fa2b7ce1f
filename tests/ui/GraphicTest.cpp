// What graphics draw: fill geometry, nine-slice borders, label colours and inline sprites,
// and the bad inputs that must draw nothing without crashing.

#include <gtest/gtest.h>

#include <cmath>

#include "UiFixture.h"
#include "platform/core/Log.h"
#include "platform/ui/Text.h"

namespace sd::test {
namespace {

// Adds half the absolute cross product of two edges for each triangle, so winding does not matter,
// but overlapping triangles would count twice. Writing i + 2 < size keeps an empty list from
// wrapping below zero, as size - 2 would.
float Area(const std::vector<Vec2>& tris) {
    float a = 0;
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
        Vec2 u = tris[i + 1] - tris[i], v = tris[i + 2] - tris[i];
        a += std::abs(u.x * v.y - u.y * v.x) * 0.5f;
    }
    return a;
}

// Weights the middle of each triangle by its area, so the result does not depend on how the shape
// was cut up. With no area it returns the origin, which is what lets the case that draws nothing
// pass its zero checks.
Vec2 Centroid(const std::vector<Vec2>& tris) {
    Vec2 sum(0);
    float total = 0;
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
        Vec2 u = tris[i + 1] - tris[i], v = tris[i + 2] - tris[i];
        float a = std::abs(u.x * v.y - u.y * v.x) * 0.5f;
        sum += (tris[i] + tris[i + 1] + tris[i + 2]) / 3.0f * a;
        total += a;
    }
    return total > 0 ? sum / total : Vec2(0);
}

// Area alone cannot tell a left half from a right half, so each case is checked by its centre of
// gravity as well.
TEST(FillGeometry, CoversTheFilledShareOnTheExpectedSide) {
    // Centred on the origin, so the sign of a centroid coordinate tells the side. The full area is
    // 10000, and a share of 0.25 must give 2500.
    const UiRect square{-50, -50, 100, 100};
    struct Case {
        const char* name;
        FillMethod method;
        // The meaning depends on the method: for Radial360, 0 starts at the bottom and 2 at the
        // top, while for Horizontal 1 is the right side.
        int origin;
        bool clockwise;
        // The amount is what goes in and the share is what must be covered. They differ only where
        // 1.5 is cut down to 1.
        float amount, share;
        Vec2 centroidSign;  // which quadrant the filled part leans to (0: centred on that axis)
    };
    // In the first case a clockwise sweep from the bottom goes towards the left, so a quarter
    // fills the lower-left square. Its centroid is (-25, -25), hence the signs (-1, -1).
    const Case cases[] = {
        {"radial 360 quarter from the bottom, clockwise",
         FillMethod::Radial360,
         0,
         true,
         0.25f,
         0.25f,
         {-1, -1}},
        {"radial 360 quarter from the bottom, counter-clockwise",
         FillMethod::Radial360,
         0,
         false,
         0.25f,
         0.25f,
         {1, -1}},
        {"radial 360 half from the top, clockwise",
         FillMethod::Radial360,
         2,
         true,
         0.5f,
         0.5f,
         {1, 0}},
        {"radial 360 full", FillMethod::Radial360, 0, true, 1.0f, 1.0f, {0, 0}},
        {"radial 360 eighth", FillMethod::Radial360, 1, false, 0.125f, 0.125f, {1, 1}},
        {"radial 180 half from the bottom, clockwise",
         FillMethod::Radial180,
         0,
         true,
         0.5f,
         0.5f,
         {-1, 0}},
        {"radial 90 full from the bottom-left", FillMethod::Radial90, 0, true, 1.0f, 1.0f, {0, 0}},
        {"radial 90 half: the part above the diagonal",
         FillMethod::Radial90,
         0,
         true,
         0.5f,
         0.5f,
         {-1, 1}},
        {"horizontal from the right", FillMethod::Horizontal, 1, true, 0.3f, 0.3f, {1, 0}},
        {"vertical from the bottom", FillMethod::Vertical, 0, true, 0.25f, 0.25f, {0, -1}},
        {"amount above one is full", FillMethod::Vertical, 0, true, 1.5f, 1.0f, {0, 0}},
        {"nothing at zero", FillMethod::Radial360, 0, true, 0.0f, 0.0f, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto tris = FillTriangles(square, c.method, c.origin, c.clockwise, c.amount);
        EXPECT_NEAR(Area(tris), c.share * 10000.0f, 1.0f);
        Vec2 m = Centroid(tris);
        for (int axis = 0; axis < 2; ++axis) {
            // A sign of 0 asks for balance within 1 unit. Otherwise the product is positive only
            // on the wanted side, and it must be more than 1 unit from the middle.
            if (c.centroidSign[axis] == 0)
                EXPECT_NEAR(m[axis], 0.0f, 1.0f);
            else
                EXPECT_GT(m[axis] * c.centroidSign[axis], 1.0f);
        }
        // The margin of 0.01 allows for rounding at the edges. The extra parentheses keep the
        // macro from splitting its argument at the commas inside the braces.
        for (Vec2 p : tris) EXPECT_TRUE((UiRect{-50.01f, -50.01f, 100.02f, 100.02f}.Contains(p)));
    }
    // A rectangle without width gives no triangles, even at a full amount.
    EXPECT_TRUE(FillTriangles({0, 0, 0, 10}, FillMethod::Radial360, 0, true, 1).empty());
}

// The 30 x 30 sprite is drawn at 300 x 100. Plain stretching would make the left border 100 wide,
// while slicing has to leave it at 10.
TEST(ImageMesh, SlicedBordersKeepTheirSize) {
    // 30 x 30 pixels of 4 bytes make the 3600 bytes.
    auto bmp = std::make_shared<Bitmap>(
        Bitmap{.width = 30, .height = 30, .rgba = std::vector<std::uint8_t>(3600, 255)});
    auto sprite = Sprite::FromBitmap(bmp);
    sprite->border = {10, 10, 10, 10};
    Image img;
    img.sprite = sprite;
    img.type = ImageType::Sliced;
    GraphicMesh mesh;
    img.Populate(mesh, {0, 0, 300, 100});
    ASSERT_EQ(mesh.parts.size(), 1u);
    // Nine pieces of two triangles each, with vertices repeated rather than shared.
    ASSERT_EQ(mesh.parts[0].vertices.size(), 9u * 6u);
    // The lower-left corner piece is 10 x 10 and samples the sprite's first third.
    const auto& v = mesh.parts[0].vertices;
    // Vertex 2 is the corner opposite vertex 0, so it gives the piece's size directly. Its u is 10
    // / 30, and its v is 1 - 10 / 30 because it is counted from the other end.
    EXPECT_EQ(v[2].position, Vec2(10, 10));
    EXPECT_NEAR(v[2].uv.x, 1.0f / 3.0f, 1e-5f);
    EXPECT_NEAR(v[2].uv.y, 2.0f / 3.0f, 1e-5f);  // v runs from the top
}

TEST(TextMesh, ColoursSpansAndDrawsInlineSpritesAtTextHeight) {
    auto bmp = std::make_shared<Bitmap>(
        Bitmap{.width = 4, .height = 2, .rgba = std::vector<std::uint8_t>(32, 255)});
    auto sheet = std::make_shared<SpriteSheet>();
    sheet->sprites.push_back(Sprite::FromBitmap(bmp));  // twice as wide as tall
    Text label;
    label.text = "ab <color=#00FF00>cd</color> <sprite=0>";
    label.color = {1, 1, 1, 0.5f};
    label.fontSize = 40;
    label.spriteSheet = sheet;
    GraphicMesh mesh;
    label.Populate(mesh, {0, 0, 1000, 100});
    ASSERT_EQ(mesh.parts.size(), 2u);  // glyphs, then the sprite
    const auto& glyphs = mesh.parts[0].vertices;
    // Only the four letters make quads; the two spaces and the tags add no vertices.
    ASSERT_EQ(glyphs.size(), 4u * 6u);
    EXPECT_EQ(glyphs[0].color, Vec4(1, 1, 1, 0.5f));
    // Two letters of 6 vertices come before "c", so 12 is its first vertex. The tag gives red,
    // green and blue, and the alpha of 0.5 comes from the label.
    EXPECT_EQ(glyphs[12].color, Vec4(0, 1, 0, 0.5f));  // "c" keeps the label's alpha
    const auto& pic = mesh.parts[1].vertices;
    ASSERT_EQ(pic.size(), 6u);
    float h = pic[2].position.y - pic[0].position.y, w = pic[2].position.x - pic[0].position.x;
    const Font& f = *Font::Default();
    // The font's measures are in units of its bake size, so they are scaled by 40 / bakeSize to
    // match the label.
    EXPECT_NEAR(h, (f.ascent() - f.descent()) * 40.0f / f.bakeSize(), 0.01f);
    // The 4 x 2 sprite keeps its proportions, so the width follows from the text height.
    EXPECT_NEAR(w, 2 * h, 0.01f);
    EXPECT_GT(pic[0].position.x, glyphs.back().position.x);
}

// The same two words are broken once by a narrow rectangle and once by a newline, and both ways
// must end at the same height.
TEST(TextMesh, WrapsAtSpacesAndBreaksLines) {
    Text label;
    label.fontSize = 40;
    label.text = "aaa bbb";
    // Measures the text on one line. One unit more leaves room against rounding, and 0.7 of it is
    // too narrow for both words together.
    float wide = label.PreferredSize().x;
    GraphicMesh one, two;
    label.Populate(one, {0, 0, wide + 1, 400});
    label.Populate(two, {0, 0, wide * 0.7f, 400});
    auto lowest = [](const GraphicMesh& m) {
        float y = 1e9f;
        // Using at(0) makes an empty mesh throw and fail the test, where otherwise the huge
        // starting value would be compared.
        for (const auto& v : m.parts.at(0).vertices) y = std::min(y, v.position.y);
        return y;
    };
    // y grows upwards, so a second line has smaller values. The margin of 30 is below the font
    // size of 40 but far more than letter shapes on one line would explain.
    EXPECT_LT(lowest(two), lowest(one) - 30);  // "bbb" went to a second line
    label.text = "aaa\nbbb";
    GraphicMesh broken;
    label.Populate(broken, {0, 0, 1000, 400});
    EXPECT_NEAR(lowest(broken), lowest(two), 0.01f);
}

TEST(TextMesh, BadInputDrawsNothingAndLogsOnce) {
    // Has to exist before the first Populate call, as it counts the lines logged from here on.
    log::Capture capture;
    Text label;
    // The sheet is empty, so both numbers miss, and the label is drawn twice. Four misses must
    // still leave one line in the log.
    label.text = "<sprite=3><sprite=7>";
    label.spriteSheet = std::make_shared<SpriteSheet>();
    GraphicMesh mesh;
    label.Populate(mesh, {0, 0, 200, 100});
    label.Populate(mesh, {0, 0, 200, 100});
    EXPECT_TRUE(mesh.empty());
    EXPECT_EQ(capture.Count("no sprite"), 1);

    Text zero;
    zero.text = "hello";
    // The mesh was empty up to here, so the one check at the end covers both the rectangle without
    // width and the one without height.
    zero.Populate(mesh, {0, 0, 0, 100});
    Image img;
    img.Populate(mesh, {0, 0, 100, 0});
    EXPECT_TRUE(mesh.empty());
}

}  // namespace
}  // namespace sd::test
