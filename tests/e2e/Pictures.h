#pragma once
// Reading the game's screenshots for the whole-game picture tests.

#include <cstdint>
#include <cstdlib>

#include "platform/ui/Sprite.h"

namespace sd::e2e {

/// Share of the pixels in a box of the 1080x1920 layout (x, y of its top-left corner) that are
/// within `tolerance` of a colour in every channel, in a picture of the window.
inline double ShareNear(const Bitmap& shot, int x, int y, int w, int h, int r, int g, int b,
                        int tolerance = 40) {
    const double sx = shot.width / 1080.0, sy = shot.height / 1920.0;
    int near = 0, all = 0;
    for (int py = static_cast<int>(y * sy); py < static_cast<int>((y + h) * sy); ++py)
        for (int px = static_cast<int>(x * sx); px < static_cast<int>((x + w) * sx); ++px) {
            const std::uint8_t* p =
                &shot.rgba[(static_cast<std::size_t>(py) * shot.width + px) * 4];
            ++all;
            near += std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance &&
                    std::abs(p[2] - b) <= tolerance;
        }
    return all ? static_cast<double>(near) / all : 0.0;
}

}  // namespace sd::e2e
