// The window icon from the bake to the window: the drawing, and what the engine accepts of an
// icon file before it hands it to the window system.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "IconStage.h"
#include "platform/render/WindowIcon.h"

namespace {

namespace fs = std::filesystem;
using namespace sd;
using namespace sd::bake;

// Points at the four RGBA bytes of a pixel, stored row by row from the top. In a picture 64 wide,
// (32, 60) starts at byte (60 * 64 + 32) * 4 = 15488. The coordinates are not checked, and the
// picture must outlive the pointer.
const std::uint8_t* Px(const Picture& p, int x, int y) {
    return &p.rgba[static_cast<std::size_t>((y * p.width + x) * 4)];
}

TEST(IconTest, TwoCrossedBladesOnARoundedPlate) {
    const Picture icon = DrawWindowIcon(64);
    ASSERT_EQ(icon.width, 64);
    ASSERT_EQ(icon.height, 64);
    EXPECT_EQ(Px(icon, 0, 0)[3], 0) << "rounded corners are clear";
    EXPECT_EQ(Px(icon, 63, 63)[3], 0);
    EXPECT_EQ(Px(icon, 32, 60)[3], 255) << "the plate is opaque";
    const std::uint8_t* crossing = Px(icon, 32, 32);
    // The three channels can add up to 765, so a sum above 600 means an average above 200.
    EXPECT_GT(crossing[0] + crossing[1] + crossing[2], 600) << "the blades' cores cross white";
    // Up each blade, away from the crossing, its own colour glows beside the core.
    const std::uint8_t* azure = Px(icon, 48, 18);
    const std::uint8_t* ember = Px(icon, 15, 18);
    // The bytes are promoted to int before the addition, so the margin cannot wrap round at 255.
    EXPECT_GT(azure[2], azure[0] + 40);
    EXPECT_GT(ember[0], ember[2] + 25);
    EXPECT_EQ(EncodePng(icon), EncodePng(DrawWindowIcon(64))) << "the same bytes every bake";
}

TEST(IconTest, TheEngineTakesSquareIconsOfSaneSizeOnly) {
    const fs::path dir = fs::temp_directory_path() / "icon_test";
    fs::create_directories(dir);
    // Returns the path so that the table below can write its files while it is being filled. The
    // temporary stream closes each file before it is read.
    auto write = [&](const char* name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return dir / name;
    };
    // Both sides lie within 16 to 512, so only the shape can be refused. The next two are square,
    // so only their size can.
    Picture wide{32, 16, std::vector<std::uint8_t>(32 * 16 * 4, 255)};
    Picture tiny{8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 255)};
    Picture huge{1024, 1024, std::vector<std::uint8_t>(1024 * 1024 * 4, 255)};
    struct Case {
        fs::path file;
        std::string fault;
    };
    const Case cases[] = {
        {write("wide.png", EncodePng(wide)), "not square (32x16)"},
        {write("tiny.png", EncodePng(tiny)), "8 px is outside 16 to 512"},
        {write("huge.png", EncodePng(huge)), "1024 px is outside 16 to 512"},
        {write("junk.png", "not a picture at all"), ""},
        {dir / "missing.png", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        Result<WindowIcon> icon = ReadWindowIcon(c.file);
        ASSERT_FALSE(icon.ok());
        EXPECT_NE(icon.error().find(c.fault), std::string::npos) << icon.error();
        EXPECT_FALSE(icon.error().empty());
    }
    // Needs a finished bake in SD_BAKED_DIR. PNG is lossless, so the pixels read back must equal a
    // new drawing exactly.
    Result<WindowIcon> baked = ReadWindowIcon(fs::path(SD_BAKED_DIR) / "ui" / "window_icon.png");
    ASSERT_TRUE(baked.ok()) << baked.error();
    EXPECT_EQ(baked->size, 64);
    EXPECT_EQ(baked->rgba, DrawWindowIcon(64).rgba);
    fs::remove_all(dir);
}

}  // namespace
