/*
 * Draws the game's window icon from arithmetic alone and writes it as a PNG. DrawWindowIcon walks
 * the output pixels, asks Sample for the colour at a small grid of points in each one and averages
 * the answers. Sample layers its shapes back to front with Over and shapes the sabers by their
 * SegmentDistance. Sample works in unit-square coordinates, so the same drawing serves other
 * sizes.
 */
#include "IconStage.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace sd::bake {
namespace {

constexpr int kIconSize = 64;
// Samples per pixel side, so each pixel averages 4 x 4 = 16 of them.
constexpr int kSupersample = 4;

struct Rgba {
    float r, g, b, a;
};

// Paints `top` over `under` (straight alpha).
Rgba Over(const Rgba& top, const Rgba& under) {
    const float a = top.a + under.a * (1.0f - top.a);
    // Two fully transparent colours would make mix divide by zero.
    if (a <= 0.0f)
        return {0, 0, 0, 0};
    // Dividing by the combined alpha keeps the result straight: half-opaque glow over nothing
    // keeps its full colour at alpha 0.5.
    auto mix = [&](float t, float u) { return (t * top.a + u * under.a * (1.0f - top.a)) / a; };
    return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), a};
}

// Projects the point onto the line and clamps t to 0..1, so past either end the distance is to
// that end. The two ends must differ, as their squared distance is the divisor.
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    const float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    const float ex = px - (ax + t * dx), ey = py - (ay + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

struct Blade {
    float hiltX, hiltY, tipX, tipY;  // unit square, y down
    Rgba glow;
};

// One sample of the icon at (x, y) in the unit square, y down.
Rgba Sample(float x, float y) {
    // The plate: a rounded square in the hub's night blue, lighter towards the top.
    const float r = 0.18f, inset = 0.03f;
    // Distance beyond an inner square of half-side 0.29; points within r of it are on the plate,
    // which gives the rounded corners. Along the middle the edge lies at 0.5 + 0.29 + 0.18 = 0.97.
    const float qx = std::max(std::abs(x - 0.5f) - (0.5f - inset - r), 0.0f);
    const float qy = std::max(std::abs(y - 0.5f) - (0.5f - inset - r), 0.0f);
    Rgba pixel{0, 0, 0, 0};
    if (std::sqrt(qx * qx + qy * qy) <= r) {
        const float lift = 1.0f - y;
        pixel = {0.05f + 0.06f * lift, 0.07f + 0.08f * lift, 0.16f + 0.14f * lift, 1.0f};
    }
    const std::array<Blade, 2> blades = {{
        {0.22f, 0.84f, 0.80f, 0.16f, {0.22f, 0.84f, 1.0f, 1.0f}},  // azure, from the lower left
        {0.78f, 0.84f, 0.20f, 0.16f, {1.0f, 0.42f, 0.12f, 1.0f}},  // ember, from the lower right
    }};
    // Later shapes cover earlier ones, so the ember saber lies over the azure one where they
    // cross.
    for (const Blade& b : blades) {
        // The hilt is the first fifth of the saber, the blade the rest.
        const float hx = b.hiltX + (b.tipX - b.hiltX) * 0.2f,
                    hy = b.hiltY + (b.tipY - b.hiltY) * 0.2f;
        const float dBlade = SegmentDistance(x, y, hx, hy, b.tipX, b.tipY);
        // A bell curve used as alpha: 0.85 on the blade's axis, about 0.52 at 0.035 away.
        const float glow = std::exp(-dBlade * dBlade / (2.0f * 0.035f * 0.035f)) * 0.85f;
        pixel = Over({b.glow.r, b.glow.g, b.glow.b, glow}, pixel);
        if (dBlade < 0.022f)
            pixel = Over({0.95f + 0.05f * b.glow.r, 0.95f + 0.05f * b.glow.g,
                          0.95f + 0.05f * b.glow.b, 1.0f},
                         pixel);
        // Painted after the blade so that the grip hides the blade's rounded lower end.
        if (SegmentDistance(x, y, b.hiltX, b.hiltY, hx, hy) < 0.035f)
            pixel = Over({0.62f, 0.64f, 0.68f, 1.0f}, pixel);
    }
    return pixel;
}

}  // namespace

Picture DrawWindowIcon(int size) {
    Picture p;
    p.width = p.height = size;
    p.rgba.resize(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4);
    const float n = static_cast<float>(size * kSupersample);
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            // Averaged in premultiplied colour so the plate's edge does not darken.
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSupersample; ++sy)
                for (int sx = 0; sx < kSupersample; ++sx) {
                    // The added half puts each sample at the centre of its cell; at 64 px the grid
                    // is 256 wide and the first sample sits at 0.5 / 256.
                    const Rgba s = Sample((static_cast<float>(px * kSupersample + sx) + 0.5f) / n,
                                          (static_cast<float>(py * kSupersample + sy) + 0.5f) / n);
                    r += s.r * s.a;
                    g += s.g * s.a;
                    b += s.b * s.a;
                    a += s.a;
                }
            std::uint8_t* out =
                &p.rgba[(static_cast<std::size_t>(py) * static_cast<std::size_t>(size) +
                         static_cast<std::size_t>(px)) *
                        4];
            auto byte = [](float v) {
                return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
            };
            // Colour is divided by the summed alpha, alpha by the sample count. With 8 of 16
            // samples opaque the pixel keeps the plate's full colour and gets alpha 0.5, stored as
            // 128.
            const float count = static_cast<float>(kSupersample * kSupersample);
            out[0] = byte(a > 0 ? r / a : 0);
            out[1] = byte(a > 0 ? g / a : 0);
            out[2] = byte(a > 0 ? b / a : 0);
            out[3] = byte(a / count);
        }
    return p;
}

std::vector<StageInput> IconStage::Inputs(const BakeContext&) const {
    return {};
}

Result<std::string> IconStage::Run(const BakeContext&, StageOutput& out) {
    if (Result<> written = out.Write("ui/window_icon.png", EncodePng(DrawWindowIcon(kIconSize)));
        !written)
        return Fail(written.error());
    return std::string("1 icon, ") + std::to_string(kIconSize) + " px";
}

}  // namespace sd::bake
