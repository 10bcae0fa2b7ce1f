#pragma once
/// The frame rate the application keeps to in a window: a scene may cap it (a menu at 30, a
/// playground at 60). Headless stepped runs (`--fixed-dt`) ignore it. Main thread only.

namespace sd {

namespace detail {
inline int targetFrameRate = 0;
}  // namespace detail

/// Frames a second the window loop sleeps to; 0 or less means no cap.
inline void SetTargetFrameRate(int framesPerSecond) {
    detail::targetFrameRate = framesPerSecond > 0 ? framesPerSecond : 0;
}
/// The cap, 0 when there is none.
inline int TargetFrameRate() {
    return detail::targetFrameRate;
}

}  // namespace sd
