#pragma once
/// Screen: the size of what the player sees, in drawable pixels (high-DPI pixels, not
/// window points). Written by the renderer at the start of each frame (after a resize too);
/// read anywhere on the main thread. Headless runs report the `--window` size.

namespace sd {

struct Screen {
    /// Width of the drawable, pixels.
    static inline int width = 540;
    /// Height of the drawable, pixels.
    static inline int height = 960;
    /// Pixels per inch as the display reports it (160 when it does not).
    static inline float dpi = 160.0f;
};

}  // namespace sd
