#pragma once
/// Texture: an RGBA8 image the renderer samples. Made from a PNG file (through the asset
/// layer), or from pixels in memory (the UI's glyph atlas, generated sprites). The GPU copy
/// follows the version number: any change of the pixels is uploaded before the next frame.
/// Main thread only.
///
///     auto atlas = Texture::FromPixels(512, 512, std::move(rgba));
///     atlas->UpdateRegion(x, y, w, h, glyphPixels);  // shows next frame

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Result.h"
#include "platform/core/TypeRegistry.h"

namespace sd {

/// How texels are filtered when the texture is drawn larger or smaller than its size.
enum class TextureFilter { Linear = 0, Nearest = 1 };
/// What UVs outside 0..1 read.
enum class TextureWrap { Repeat = 0, Clamp = 1 };

class Texture : public Object {
public:
    Texture() { live_.fetch_add(1, std::memory_order_relaxed); }
    ~Texture() override { live_.fetch_sub(1, std::memory_order_relaxed); }
    /// Textures alive now: the soak's count of what outlives its level.
    static std::int64_t LiveCount() { return live_.load(std::memory_order_relaxed); }

    /// A texture of `width` x `height` RGBA8 pixels, rows from the top (PNG order).
    /// `rgba` must hold width * height * 4 bytes; a wrong size gives the magenta fallback.
    static std::shared_ptr<Texture> FromPixels(int width, int height,
                                               std::vector<std::uint8_t> rgba,
                                               std::string name = {});
    /// Reads a PNG (or any image stb_image reads); fails with the reason.
    static Result<std::shared_ptr<Texture>> LoadFile(const std::filesystem::path& file);
    /// One shared opaque white texel (what an untextured material samples).
    static const std::shared_ptr<Texture>& White();
    /// One shared magenta texture: what a missing texture draws with, so it shows.
    static const std::shared_ptr<Texture>& Fallback();

    /// Size in pixels.
    int width() const { return width_; }
    int height() const { return height_; }
    /// RGBA8 pixels, rows from the top; width * height * 4 bytes.
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    /// Replaces every pixel (and the size); false, changing nothing, when the size is wrong.
    [[nodiscard]] bool SetPixels(int width, int height, std::vector<std::uint8_t> rgba);
    /// Overwrites a rectangle (pixels from the top-left corner of the texture), clipped to the
    /// texture; `rgba` holds w * h * 4 bytes, rows from the top.
    void UpdateRegion(int x, int y, int w, int h, const std::uint8_t* rgba);
    /// Grows by one each time the pixels change (the device re-uploads on change).
    std::uint64_t version() const { return version_; }
    /// True for the magenta stand-in of a texture that could not be loaded.
    bool isFallback() const { return fallback_; }

    TextureFilter filter = TextureFilter::Linear;
    TextureWrap wrap = TextureWrap::Repeat;

private:
    static inline std::atomic<std::int64_t> live_{0};
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
    std::uint64_t version_ = 1;
    bool fallback_ = false;
};

}  // namespace sd
