// UI content as it comes from files: sprite descriptions and sheets with bad entries, and
// objects carrying more than one canvas.

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "UiFixture.h"
#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/SpriteSheet.h"

namespace sd::test {
namespace {

/// A content folder of the test's own beside the shipped one (for ui/icons.png, 64x32).
class SpriteFiles : public ::testing::Test {
protected:
    // The process id in the folder's name keeps tests that run at the same time out of each
    // other's files. The cache is emptied once the roots are set, so nothing loaded under earlier
    // roots is handed out.
    SpriteFiles() {
        RegisterCoreTypes();
        RegisterUiTypes();
        dir = std::filesystem::temp_directory_path() / ("sd-sprites-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir / "ui");
        Assets::SetRoots({dir, std::filesystem::path(SD_SOURCE_DIR) / "content"});
        Assets::ClearCache();
    }
    // Removal reports failure through the error code, so a folder that cannot be deleted does not
    // make the destructor throw.
    ~SpriteFiles() override {
        Assets::ClearCache();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // The temporary stream closes at the end of the statement, so the file is complete before
    // anything loads it. The folder must exist already, and the constructor makes only "ui".
    void Write(const std::string& rel, const std::string& text) {
        std::ofstream(dir / rel) << text;
    }
    std::filesystem::path dir;
};

struct EntryCase {
    const char* entry;
    // Continues the text "ui/sheet.json: object '" that the test puts in front, which is why the
    // closing quote is part of it.
    const char* mustName;
    UiRect rect;  // what the entry keeps
    Vec4 border;
};

// The bad entry sits between two good ones, so the test also sees whether a mistake spreads to its
// neighbours.
TEST_F(SpriteFiles, ASheetEntryThatDoesNotFitIsOneLineAndKeepsItsDefaults) {
    const UiRect whole{0, 0, 64, 32};
    // Only the field at fault falls back: a wrong name or border leaves a valid rect in place. The
    // "far" entry ends at 40 + 32 = 72, past the width of 64. The borders 8 and 9 add up to 17,
    // more than the 16 available. 1e39 is beyond what a float can hold.
    const EntryCase cases[] = {
        {R"({"name": 5, "rect": [0, 0, 32, 32]})",
         "sprites[1]', field 'name': expected text",
         {0, 0, 32, 32},
         Vec4(0.0f)},
        {R"({"name": "far", "rect": [40, 0, 32, 32]})",
         "sprites[1]', field 'rect': [40, 0, 32, 32] is not inside the 64x32 image", whole,
         Vec4(0.0f)},
        {R"({"rect": [-1, 0, 8, 8]})", "sprites[1]', field 'rect'", whole, Vec4(0.0f)},
        {R"({"rect": [0, 0, 0, 8]})", "sprites[1]', field 'rect'", whole, Vec4(0.0f)},
        {R"({"rect": [0, 0, 1e39, 8]})", "sprites[1]', field 'rect': the number 1e+39 is too large",
         whole, Vec4(0.0f)},
        {R"({"rect": [0, 0, "8", 8]})", "sprites[1]', field 'rect': expected a number", whole,
         Vec4(0.0f)},
        {R"({"rect": {"x": 0}})", "sprites[1]', field 'rect': expected a list of 4 numbers", whole,
         Vec4(0.0f)},
        {R"({"rect": [0, 0, 16, 16], "border": [8, 0, 9, 0]})",
         "sprites[1]', field 'border': borders must be at least 0 and fit inside",
         {0, 0, 16, 16},
         Vec4(0.0f)},
        {R"({"rect": [0, 0, 16, 16], "border": [-1, 0, 0, 0]})",
         "sprites[1]', field 'border'",
         {0, 0, 16, 16},
         Vec4(0.0f)},
        {R"(7)", "sprites[1]': a sprite must be an object", whole, Vec4(0.0f)},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.entry);
        // Each round writes to the same path, so without this the load could return the sheet of
        // the round before.
        Assets::ClearCache();
        Write("ui/sheet.json", std::string(R"({"image": "ui/icons.png", "sprites": [
            {"name": "coin", "rect": [0, 0, 32, 32]}, )") +
                                   c.entry + R"(,
            {"name": "gem", "rect": [32, 0, 32, 32], "border": [1, 2, 3, 4]}]})");
        // Made anew in each round, so the single error counted below belongs to this entry alone.
        log::Capture cap;
        auto sheet = Assets::Load<SpriteSheet>("ui/sheet.json");
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(cap.CountLevel(log::Level::Error), 1);
        EXPECT_TRUE(cap.Contains(std::string("ui/sheet.json: object '") + c.mustName))
            << (cap.Lines().empty() ? "" : cap.Lines()[0].text);
        ASSERT_EQ(sheet->sprites.size(), 3u);  // later numbers stay right
        if (const Sprite* s = sheet->Get(1)) {
            EXPECT_EQ(s->rect.x, c.rect.x);
            EXPECT_EQ(s->rect.width, c.rect.width);
            EXPECT_EQ(s->border, c.border);
        }
        ASSERT_NE(sheet->Get(2), nullptr);
        EXPECT_EQ(sheet->Get(2)->rect.x, 32.0f);
        EXPECT_EQ(sheet->Get(2)->border, Vec4(1, 2, 3, 4));
    }
}

// A file without a usable image gives null, while a bad optional field is reported and the sprite
// still loads with its default.
TEST_F(SpriteFiles, BrokenSpriteDescriptionsAreOneLineEach) {
    Write("ui/notjson.json", R"({"image": "ui/icons.png", )");
    Write("ui/noimage.json", R"({"image": 5})");
    // The rect is one pixel wider than the image and the name has the wrong type, so this one file
    // gives two errors.
    Write("ui/wide.json", R"({"image": "ui/icons.png", "rect": [0, 0, 65, 32], "name": []})");
    log::Capture cap;
    EXPECT_EQ(Assets::Load<Sprite>("ui/notjson.json"), nullptr);
    EXPECT_TRUE(cap.Contains("ui/notjson.json: not valid JSON"));
    EXPECT_EQ(Assets::Load<Sprite>("ui/noimage.json"), nullptr);
    EXPECT_TRUE(cap.Contains("ui/noimage.json: expected {\"image\""));
    auto wide = Assets::Load<Sprite>("ui/wide.json");
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->rect.width, 64.0f);  // the whole image
    EXPECT_TRUE(cap.Contains("ui/wide.json: field 'rect'"));
    EXPECT_TRUE(cap.Contains("ui/wide.json: field 'name'"));
    // The capture covers all three loads: one error each for the first two files and two for the
    // last.
    EXPECT_EQ(cap.CountLevel(log::Level::Error), 4);
}

// Three canvases share one object and so one tree of children. They must count as one root and
// draw the picture once, not three times.
TEST_F(UiTest, CanvasesSharingAnObjectLayOutAndDrawTheirTreeOnce) {
    auto* second = canvas->gameObject()->AddComponent<Canvas>();
    auto* third = canvas->gameObject()->AddComponent<Canvas>();
    Image* picture = Picture("Picture", {0, 0}, {10, 10});
    world.Step();
    ASSERT_EQ(Canvas::RootCanvases().size(), 1u);
    auto items = Canvas::DrawOrder();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].graphic, picture);
    // Switching canvases off in any order leaves the others standing.
    second->SetEnabled(false);
    // With the first two off, the third has to take over as the root. No frame is stepped in
    // between, so the list must follow each switch at once.
    canvas->SetEnabled(false);
    ASSERT_EQ(Canvas::RootCanvases().size(), 1u);
    EXPECT_EQ(Canvas::RootCanvases()[0], third);
    third->SetEnabled(false);
    EXPECT_TRUE(Canvas::RootCanvases().empty());
    // Coming back after all were off, this canvas must become the root again and draw the tree.
    second->SetEnabled(true);
    ASSERT_EQ(Canvas::RootCanvases().size(), 1u);
    EXPECT_EQ(Canvas::RootCanvases()[0], second);
    EXPECT_EQ(Canvas::DrawOrder().size(), 1u);
}

}  // namespace
}  // namespace sd::test
