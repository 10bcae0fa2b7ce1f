#include "IntroClip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/video/VideoWriter.h"

namespace sd::bake {
namespace {
constexpr int kWidth = 540;
constexpr int kHeight = 960;
constexpr int kFps = 30;
constexpr int kFrames = 120;  // four seconds

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// A 4x4 ordered dither in (-0.5, 0.5) of one level, so that the dark, wide glow does not
// break into visible rings of 8-bit steps.
float Dither(int x, int y) {
    static constexpr int kBayer[4][4] = {
        {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // Cell 0 gives -0.46875 and cell 15 gives 0.46875, so the offset never reaches half a level.
    return (static_cast<float>(kBayer[y & 3][x & 3]) + 0.5f) / 16.0f - 0.5f;
}

// Distance from p to the segment a-b, in pixels.
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
    float dx = bx - ax, dy = by - ay;
    float t = Clamp01(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy));
    float cx = ax + t * dx - px, cy = ay + t * dy - py;
    return std::sqrt(cx * cx + cy * cy);
}

// One saber of the intro: its hilt, its lean from upright (radians, + to the right), how much of
// the blade is lit (0 to 1) and its colour.
struct IntroSaber {
    float hiltX, hiltY, lean, lit;
    float r, g, b;
};

float Ease(float v) {
    v = Clamp01(v);
    return v * v * (3.0f - 2.0f * v);
}

}  // namespace

Result<> WriteIntroClip(const std::filesystem::path& file) {
    VideoWriter writer;
    if (Result<> opened = writer.Open(file, kWidth, kHeight, kFps, VideoCodec::H264); !opened)
        return opened;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kWidth * kHeight * 4));
    const float w = static_cast<float>(kWidth), h = static_cast<float>(kHeight);
    const float len = h * 0.42f;
    const float coreWidth = w / 90.0f, glowWidth = w / 19.0f;
    for (int f = 0; f < kFrames; ++f) {
        const float s = static_cast<float>(f) / static_cast<float>(kFps);
        // The azure blade lights, then the ember one; both swing in and cross at 1.7 s, the
        // crossing flares, the two hold crossed and the screen fades over the last 0.6 s.
        const float swing = Ease((s - 1.0f) / 0.7f);
        const IntroSaber sabers[2] = {
            {w * 0.28f, h * 0.78f, -0.12f + swing * 0.62f, Ease((s - 0.2f) / 0.6f), 0.25f, 0.8f,
             1.0f},
            {w * 0.72f, h * 0.78f, 0.12f - swing * 0.62f, Ease((s - 0.5f) / 0.6f), 1.0f, 0.45f,
             0.15f},
        };
        float seg[2][4];
        for (int k = 0; k < 2; ++k) {
            const IntroSaber& b = sabers[k];
            const float reach = len * b.lit;
            seg[k][0] = b.hiltX;
            seg[k][1] = b.hiltY;
            seg[k][2] = b.hiltX + std::sin(b.lean) * reach;
            seg[k][3] = b.hiltY - std::cos(b.lean) * reach;
        }
        const float flare = s > 1.7f ? std::exp(-(s - 1.7f) * 4.0f) : 0.0f;
        const float fade = s > 3.4f ? Clamp01(1.0f - (s - 3.4f) / 0.6f) : 1.0f;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const float px = static_cast<float>(x), py = static_cast<float>(y);
                float r = 0.03f, g = 0.04f, b = 0.08f + 0.05f * (1.0f - py / h);
                for (int k = 0; k < 2; ++k) {
                    if (sabers[k].lit <= 0.0f)
                        continue;
                    const float d =
                        SegmentDistance(px, py, seg[k][0], seg[k][1], seg[k][2], seg[k][3]);
                    const float core = Clamp01(1.0f - d / coreWidth);
                    const float glow = std::exp(-d / glowWidth) * 0.8f * sabers[k].lit;
                    r += glow * sabers[k].r + core;
                    g += glow * sabers[k].g + core;
                    b += glow * sabers[k].b + core;
                }
                r += flare * 0.55f;
                g += flare * 0.5f;
                b += flare * 0.45f;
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
