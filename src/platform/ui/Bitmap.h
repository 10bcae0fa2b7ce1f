#pragma once
/// Bitmap: RGBA8 pixels in memory that UI triangles sample (a sprite image, the glyph atlas).
/// The UI layer keeps its own pixels so that layout, text and drawing work without a GPU; the
/// UI system hands each bitmap to the renderer as a texture and re-uploads it when `version`
/// grows. Main thread only.

#include <cstdint>
#include <vector>

namespace sd {

struct Bitmap {
    /// Size in pixels.
    int width = 0;
    int height = 0;
    /// width * height * 4 bytes, rows from the top (PNG order).
    std::vector<std::uint8_t> rgba;
    /// Grows by one whenever the pixels change.
    std::uint64_t version = 1;
};

}  // namespace sd
