/*
 * Holds RGBA8 pixels in memory, filled from raw bytes or from an image file. LoadFile decodes and
 * hands over to FromPixels, which relies on SetPixels to check the size and falls back to a
 * magenta check when it refuses. SetPixels and UpdateRegion raise version_ when they change the
 * pixels, so a rejected or empty update leaves it alone.
 */
#include "platform/render/Texture.h"

#include <algorithm>
#include <cstring>
#include <set>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb/stb_image.h>

#include "platform/core/Assert.h"
#include "platform/core/Assets.h"
#include "platform/core/Log.h"

namespace sd {

std::shared_ptr<Texture> Texture::FromPixels(int width, int height, std::vector<std::uint8_t> rgba,
                                             std::string name) {
    SD_ASSERT_MAIN_THREAD();
    auto t = std::make_shared<Texture>();
    t->name = std::move(name);
    if (!t->SetPixels(width, height, std::move(rgba))) {
        log::Error("Texture '{}': {}x{} pixels need {} bytes; drawn magenta", t->name, width,
                   height, static_cast<long long>(width) * height * 4);
        (void)t->SetPixels(Fallback()->width(), Fallback()->height(), Fallback()->pixels());
        // The texture gets its own copy of the check's pixels, so a later write to it leaves the
        // shared fallback untouched.
        t->fallback_ = true;
    }
    return t;
}

Result<std::shared_ptr<Texture>> Texture::LoadFile(const std::filesystem::path& file) {
    SD_ASSERT_MAIN_THREAD();
    int w = 0, h = 0, n = 0;
    // The final 4 makes stb_image expand every file to RGBA, whatever channel count it reports in
    // n; the size computation below depends on that.
    stbi_uc* data = stbi_load(file.string().c_str(), &w, &h, &n, 4);
    if (!data)
        return Fail(stbi_failure_reason() ? stbi_failure_reason() : "unreadable image");
    std::vector<std::uint8_t> px(
        data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(data);
    return FromPixels(w, h, std::move(px), file.stem().string());
}

const std::shared_ptr<Texture>& Texture::White() {
    SD_ASSERT_MAIN_THREAD();
    // Built on the first call and shared by all callers, so a change made through the pointer
    // shows everywhere White() is used.
    static const std::shared_ptr<Texture> white = FromPixels(1, 1, {255, 255, 255, 255}, "White");
    return white;
}

const std::shared_ptr<Texture>& Texture::Fallback() {
    SD_ASSERT_MAIN_THREAD();
    static const std::shared_ptr<Texture> magenta = [] {
        // Built with SetPixels directly, not FromPixels, whose failure path calls Fallback() and
        // would re-enter this static while it is still being initialised.
        auto t = std::make_shared<Texture>();
        t->name = "Missing";
        // A magenta and black check: unmistakable on any surface, and it shows the UVs.
        std::vector<std::uint8_t> px(8 * 8 * 4);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                // Splits the 8x8 image into four 4x4 squares: x = 5, y = 2 gives 1 + 0, odd, so a
                // dark pixel.
                bool m = ((x / 4) + (y / 4)) % 2 == 0;
                std::uint8_t* p = &px[static_cast<std::size_t>((y * 8 + x) * 4)];
                p[0] = m ? 255 : 40;
                p[1] = 0;
                p[2] = m ? 255 : 40;
                p[3] = 255;
            }
        (void)t->SetPixels(8, 8, std::move(px));
        t->filter = TextureFilter::Nearest;
        t->fallback_ = true;
        return t;
    }();
    return magenta;
}

bool Texture::SetPixels(int width, int height, std::vector<std::uint8_t> rgba) {
    SD_ASSERT_MAIN_THREAD();
    // Checked before any member changes, so a refusal keeps the old image. A 2x3 image needs
    // exactly 24 bytes.
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        return false;
    width_ = width;
    height_ = height;
    pixels_ = std::move(rgba);
    ++version_;
    return true;
}

void Texture::UpdateRegion(int x, int y, int w, int h, const std::uint8_t* rgba) {
    SD_ASSERT_MAIN_THREAD();
    // Clips the rectangle to the texture: x = -2, w = 5 on a width of 8 leaves columns 0 to 2.
    int x0 = std::max(x, 0), y0 = std::max(y, 0);
    int x1 = std::min(x + w, width_), y1 = std::min(y + h, height_);
    if (!rgba || x0 >= x1 || y0 >= y1)
        return;
    for (int row = y0; row < y1; ++row) {
        // The source keeps its unclipped stride of w pixels, so clipped rows and columns are
        // skipped over: with x = -2, each row starts 2 pixels in.
        const std::uint8_t* src =
            rgba + (static_cast<std::size_t>(row - y) * static_cast<std::size_t>(w) + (x0 - x)) * 4;
        std::uint8_t* dst =
            pixels_.data() +
            (static_cast<std::size_t>(row) * static_cast<std::size_t>(width_) + x0) * 4;
        std::memcpy(dst, src, static_cast<std::size_t>(x1 - x0) * 4);
    }
    ++version_;
}

}  // namespace sd
