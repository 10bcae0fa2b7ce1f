// Layout: anchors and pivot give the expected screen rectangles at two screen sizes, the
// scaler picks the scale factor, screen points round-trip through element space, a reparented
// element keeps its place on screen, and the grid places cells in order.

#include <cmath>

#include "UiFixture.h"
#include "platform/ui/GridLayoutGroup.h"

namespace sd::test {
namespace {

// The tolerance is a hundredth of a pixel, as the values have been through float scaling. Separate
// checks show which side is off.
void ExpectRect(const UiRect& got, const UiRect& want) {
    EXPECT_NEAR(got.x, want.x, 0.01f);
    EXPECT_NEAR(got.y, want.y, 0.01f);
    EXPECT_NEAR(got.width, want.width, 0.01f);
    EXPECT_NEAR(got.height, want.height, 0.01f);
}

// The same elements are laid out at 1080 x 1920 and at half that size, so each second rectangle is
// half of the first.
TEST_F(UiTest, AnchorsAndPivotPlaceRectsAtTwoScreenSizes) {
    struct Case {
        const char* name;
        Vec2 anchorMin, anchorMax, pivot, position, size;
        UiRect at1080, at540;  // pixels, origin bottom-left
    };
    // For the top-right case the anchor is at (1080, 1920) and the pivot is the element's own
    // top-right corner, so its left is 1080 - 10 - 200 = 870 and its bottom 1920 - 10 - 100 =
    // 1810. In the stretched case the size is added to the span between the anchors: 1080 - 20 =
    // 1060 wide and 960 - 20 = 940 tall.
    const Case cases[] = {
        {"bottom-left",
         {0, 0},
         {0, 0},
         {0, 0},
         {10, 20},
         {100, 50},
         {10, 20, 100, 50},
         {5, 10, 50, 25}},
        {"top-right",
         {1, 1},
         {1, 1},
         {1, 1},
         {-10, -10},
         {200, 100},
         {870, 1810, 200, 100},
         {435, 905, 100, 50}},
        {"stretched lower half",
         {0, 0},
         {1, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {-20, -20},
         {10, 10, 1060, 940},
         {5, 5, 530, 470}},
        {"centre, pivot top",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 1},
         {0, 100},
         {300, 200},
         {390, 860, 300, 200},
         {195, 430, 150, 100}},
    };
    // Filled in the order of the cases, so one index serves both lists below.
    std::vector<RectTransform*> rts;
    for (const Case& c : cases) {
        auto* rt = Element(c.name, c.position, c.size);
        rt->anchorMin = c.anchorMin, rt->anchorMax = c.anchorMax, rt->pivot = c.pivot;
        rts.push_back(rt);
    }
    world.StepFrames(1);
    for (std::size_t i = 0; i < rts.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        ExpectRect(rts[i]->ScreenRect(), cases[i].at1080);
    }
    // Only the screen size changes and the elements are left alone, so the next frame has to lay
    // them out again by itself.
    Screen::width = 540, Screen::height = 960;
    world.StepFrames(1);
    for (std::size_t i = 0; i < rts.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        ExpectRect(rts[i]->ScreenRect(), cases[i].at540);
    }
}

TEST(CanvasScaler, ScaleFactorFollowsScreenAndMatch) {
    struct Case {
        Vec2 screen;
        float match, want;
    };
    // A match of 0 takes the width's ratio and 1 the height's. At 2160 x 1920 these are 2 and 1,
    // and a match of 0.5 gives the root of their product, about 1.414, not the plain average of
    // 1.5.
    const Case cases[] = {
        {{1080, 1920}, 0, 1},
        {{540, 960}, 0, 0.5f},
        {{2160, 1920}, 0, 2},
        {{2160, 1920}, 1, 1},
        {{2160, 1920}, 0.5f, std::sqrt(2.0f)},
        {{1080, 2400}, 1, 1.25f},  // a tall phone matched on height
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Canvas::ScaleFor(c.screen, {1080, 1920}, c.match), c.want, 1e-4f)
            << c.screen.x << "x" << c.screen.y << " match " << c.match;
}

// No frame is stepped here, so both values must be worked out from the screen at the time they are
// asked for.
TEST_F(UiTest, CanvasScaleFactorAndDisplaySizeFollowTheScreen) {
    Screen::width = 720, Screen::height = 1280;
    canvas->matchWidthOrHeight = 1;
    // The width's ratio, 720 / 1080, is the same 0.667, so the screen keeps the reference shape.
    EXPECT_NEAR(canvas->scaleFactor(), 1280.0f / 1920.0f, 1e-5f);
    EXPECT_EQ(canvas->renderingDisplaySize(), Vec2(720, 1280));
    canvas->scaleMode = CanvasScaleMode::ConstantPixelSize;
    canvas->constantScaleFactor = 2;
    // In this mode the screen has no say, so the factor comes back exactly as it was set.
    EXPECT_EQ(canvas->scaleFactor(), 2.0f);
}

// A half-size screen, a turned parent, an uneven scale and an off-centre pivot all lie between the
// two spaces, and the way back must undo each of them.
TEST_F(UiTest, ScreenPointRoundTripsThroughATurnedScaledElement) {
    Screen::width = 540, Screen::height = 960;
    auto* parent = Element("Parent", {100, -50}, {400, 300});
    parent->transform()->SetLocalEulerAngles({0, 0, 30});
    auto* rt = Element("Child", {20, 10}, {100, 80}, parent);
    rt->pivot = {0.2f, 0.7f};
    rt->transform()->SetLocalScale({1.5f, 0.5f, 1});
    world.StepFrames(1);
    // Local points are measured from the pivot. The element's top is at 80 x 0.3 = 24, so (-20,
    // 30) lies just above it: the conversion must also work outside the rectangle.
    for (Vec2 local : {Vec2(0, 0), Vec2(-20, 30), Vec2(75, -12)}) {
        Vec3 world3 = rt->transform()->TransformPoint(Vec3(local, 0));
        Vec2 screen = WorldToScreenPoint(nullptr, world3);
        Vec2 back;
        ASSERT_TRUE(ScreenPointToLocalPointInRectangle(*rt, screen, nullptr, back));
        EXPECT_NEAR(back.x, local.x, 1e-3f);
        EXPECT_NEAR(back.y, local.y, 1e-3f);
    }
    // An element turned edge-on has no point under the screen point.
    rt->transform()->SetLocalEulerAngles({0, 90, 0});
    Vec2 none;
    EXPECT_FALSE(ScreenPointToLocalPointInRectangle(*rt, {270, 480}, nullptr, none));
}

TEST_F(UiTest, ReparentingKeepsTheScreenPlaceAndMovingTheTransformIsKept) {
    auto* pageA = Element("PageA", {-200, 300}, {400, 400});
    auto* pageB = Element("PageB", {250, -400}, {300, 300});
    // The pages differ in size, place and pivot, so the tile's anchored position has to be worked
    // out anew and cannot simply be carried over.
    pageB->pivot = {0, 0};
    auto* tile = Element("Tile", {30, 40}, {100, 100}, pageA);
    world.StepFrames(1);
    UiRect before = tile->ScreenRect();

    tile->transform()->SetParent(pageB->transform(), true);
    // The frame matters: layout runs after the move and must not pull the tile back to its old
    // anchored position.
    world.StepFrames(1);
    ExpectRect(tile->ScreenRect(), before);

    // A tile placed under the finger by moving its Transform stays there.
    tile->transform()->SetPosition({700, 500, 0});
    world.StepFrames(1);
    EXPECT_NEAR(tile->ScreenRect().center().x, 700, 0.01f);
    EXPECT_NEAR(tile->ScreenRect().center().y, 500, 0.01f);
    // And a new anchored position wins over the old Transform.
    tile->anchoredPosition = {0, 0};
    world.StepFrames(1);
    // The child's anchors refer to the parent's rectangle, so the page's corner pivot does not
    // shift the tile.
    Vec2 pb = pageB->ScreenRect().center();  // centre anchors
    EXPECT_NEAR(tile->ScreenRect().center().x, pb.x, 0.01f);
    EXPECT_NEAR(tile->ScreenRect().center().y, pb.y, 0.01f);
}

TEST_F(UiTest, GridPlacesActiveChildrenRowByRowAndGrowsToFit) {
    // The height starts at 0, so any height measured later comes from fitContent.
    auto* page = Element("Page", {0, 0}, {1000, 0});
    page->pivot = {0.5f, 1.0f};
    auto* grid = page->gameObject()->AddComponent<GridLayoutGroup>();
    grid->cellSize = {100, 100};
    grid->spacing = {10, 20};
    // Four different values, so that a mix-up of two sides would show in the numbers.
    grid->padding = {.left = 5, .right = 0, .top = 7, .bottom = 3};
    grid->constraint = GridConstraint::FixedColumnCount;
    grid->constraintCount = 2;
    grid->fitContent = true;
    std::vector<RectTransform*> cells;
    for (int i = 0; i < 6; ++i)
        cells.push_back(Element("Cell" + std::to_string(i), {0, 0}, {1, 1}, page));
    cells[1]->gameObject()->SetActive(false);  // inactive cells take no place
    world.StepFrames(1);

    UiRect pr = page->ScreenRect();
    // Five active cells in two columns need three rows: 7 + 300 + 40 + 3 = 350.
    EXPECT_NEAR(pr.height, 7 + 3 * 100 + 2 * 20 + 3, 0.01f);
    // Screen rectangles have their origin at the bottom left, so the distance from the top is the
    // difference of the two upper edges.
    auto topLeftOffset = [&](RectTransform* c) {
        UiRect r = c->ScreenRect();
        return Vec2(r.x - pr.x, pr.y + pr.height - (r.y + r.height));
    };
    // Active order: 0, 2, 3, 4, 5 -> (0,0) (1,0) (0,1) (1,1) (0,2).
    EXPECT_EQ(topLeftOffset(cells[0]), Vec2(5, 7));
    // The second column starts at 5 + 100 + 10 = 115.
    EXPECT_EQ(topLeftOffset(cells[2]), Vec2(115, 7));
    // The second row starts at 7 + 100 + 20 = 127, and the third, below, at 7 + 2 x 120 = 247.
    EXPECT_EQ(topLeftOffset(cells[4]), Vec2(115, 127));
    EXPECT_EQ(topLeftOffset(cells[5]), Vec2(5, 247));
    // The cells were made 1 x 1, so this size was set by the grid.
    EXPECT_EQ(cells[5]->ScreenRect().size(), Vec2(100, 100));
}

}  // namespace
}  // namespace sd::test
