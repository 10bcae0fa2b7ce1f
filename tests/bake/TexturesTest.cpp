// The drawn textures: the cut face's burn runs from a dark red centre to an ember rim, and its
// PNG is a well-formed file of the same bytes every time.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "TexturesStage.h"

namespace {

struct Rgb {
    int r, g, b;
};

Rgb At(const sd::bake::Picture& p, int x, int y) {
    const std::uint8_t* px = &p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4];
    return {px[0], px[1], px[2]};
}

std::uint32_t Big32(const std::string& s, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<std::uint8_t>(s[at + i]);
    return v;
}

TEST(TexturesTest, CapBurnIsDarkRedInsideAndEmberAtTheEdge) {
    const sd::bake::Picture p = sd::bake::DrawCapBurn(128);
    ASSERT_EQ(p.rgba.size(), 128u * 128u * 4u);
    const Rgb centre = At(p, 64, 64);
    EXPECT_GT(centre.r, 3 * centre.g);
    EXPECT_LT(centre.r, 120);
    // Half-way out along each axis and on the diagonal the rim is bright orange, the same all
    // round.
    for (auto [x, y] : {std::pair{124, 64}, {3, 64}, {64, 124}, {64, 3}}) {
        const Rgb rim = At(p, x, y);
        EXPECT_GT(rim.r, 200) << x << "," << y;
        EXPECT_GT(rim.g, 80) << x << "," << y;
        EXPECT_GT(rim.r, rim.b * 2) << x << "," << y;
    }
    // Brighter on the way out.
    int last = -1;
    for (int x = 64; x < 128; x += 8) {
        const Rgb c = At(p, x, 64);
        EXPECT_GE(c.r + c.g, last) << x;
        last = c.r + c.g;
    }
}

TEST(TexturesTest, PngHasItsChunksAndRepeats) {
    const std::string png = sd::bake::EncodePng(sd::bake::DrawCapBurn(128));
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(Big32(png, 16), 128u);
    EXPECT_EQ(Big32(png, 20), 128u);
    EXPECT_EQ(png.substr(png.size() - 8, 4), "IEND");
    EXPECT_EQ(png, sd::bake::EncodePng(sd::bake::DrawCapBurn(128)));
}

}  // namespace
