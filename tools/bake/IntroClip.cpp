#include "IntroClip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/video/VideoWriter.h"

namespace sd::bake {
namespace {
constexpr int kWidth = 270;
constexpr int kHeight = 480;
constexpr int kFps = 30;
constexpr int kFrames = 60;  // two seconds

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// A 4x4 ordered dither in (-0.5, 0.5) of one level, so that the dark, wide glow does not
// break into visible rings of 8-bit steps.
float Dither(int x, int y) {
    static constexpr int kBayer[4][4] = {
        {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return (static_cast<float>(kBayer[y & 3][x & 3]) + 0.5f) / 16.0f - 0.5f;
}

// Distance from p to the segment a-b, in pixels.
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
    float dx = bx - ax, dy = by - ay;
    float t = Clamp01(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy));
    float cx = ax + t * dx - px, cy = ay + t * dy - py;
    return std::sqrt(cx * cx + cy * cy);
}
}  // namespace

Result<> WriteIntroClip(const std::filesystem::path& file) {
    VideoWriter writer;
    if (Result<> opened = writer.Open(file, kWidth, kHeight, kFps); !opened)
        return opened;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kWidth * kHeight * 4));
    for (int f = 0; f < kFrames; ++f) {
        const float t = static_cast<float>(f) / (kFrames - 1);
        // The blade swings from lower left to upper right in the first second, then the
        // screen flares and fades.
        const float swing = Clamp01(t * 1.8f);
        const float angle = -1.1f + swing * 2.0f;
        const float cx = kWidth * 0.5f, cy = kHeight * 0.55f;
        const float len = kHeight * 0.42f;
        const float ax = cx - std::cos(angle) * len * 0.2f, ay = cy + std::sin(angle) * len * 0.2f;
        const float bx = cx + std::cos(angle) * len, by = cy - std::sin(angle) * len;
        const float flare = t > 0.55f ? std::exp(-(t - 0.55f) * 6.0f) : 0.0f;
        const float fade = t > 0.8f ? 1.0f - (t - 0.8f) / 0.2f : 1.0f;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                float d =
                    SegmentDistance(static_cast<float>(x), static_cast<float>(y), ax, ay, bx, by);
                float core = Clamp01(1.0f - d / 3.0f);
                float glow = std::exp(-d / 14.0f) * 0.9f;
                float r = 0.05f + glow * 0.15f + core + flare * 0.5f;
                float g = 0.06f + glow * 0.75f + core + flare * 0.55f;
                float b = 0.10f + glow * 1.0f + core + flare * 0.6f;
                std::size_t i = static_cast<std::size_t>((y * kWidth + x) * 4);
                const float dither = Dither(x, y);
                auto level = [dither](float v) {
                    return static_cast<std::uint8_t>(
                        std::clamp(v * 255.0f + 0.5f + dither, 0.0f, 255.0f));
                };
                rgba[i] = level(Clamp01(r * fade));
                rgba[i + 1] = level(Clamp01(g * fade));
                rgba[i + 2] = level(Clamp01(b * fade));
                rgba[i + 3] = 255;
            }
        }
        if (!writer.AddFrame(rgba.data()))
            return Fail("a picture could not be encoded");
    }
    if (!writer.Finish())
        return Fail("the file could not be finished");
    return Ok();
}

}  // namespace sd::bake
