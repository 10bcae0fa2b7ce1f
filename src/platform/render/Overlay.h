#pragma once
/// Overlay: the 2D layer drawn over the 3D scene, fed each frame by the UI. Each submission
/// is a list of screen-space triangles with one texture and an optional scissor rectangle;
/// batches are drawn after every camera (and after the glow), in submission order, with
/// alpha blending and no depth test. The list is emptied once the frame is drawn.
///
/// Coordinates are pixels of the drawable (high-DPI pixels, not window points) with the
/// origin at the bottom-left corner, as touches report them; the screen size is in
/// `Screen` (platform/render/Screen.h). Texture rows run from the top, so UV (0, 0) is the
/// image's top-left texel.
///
/// Feed the overlay in OnRender (stage 8) or earlier; the frame is drawn at the end of the
/// frame, after every system's OnRender.
///
///     OverlayVertex quad[6] = {...};
///     Overlay::Submit(atlas, quad, OverlayScissor{.x = 0, .y = 0, .width = 200, .height = 80});
///
/// Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/math/Math.h"
#include "platform/render/Texture.h"

namespace sd {

/// One corner of an overlay triangle.
struct OverlayVertex {
    Vec2 position{0.0f};  ///< pixels, origin bottom-left
    Vec2 uv{0.0f};        ///< 0..1 across the texture, (0, 0) its top-left texel
    Vec4 color{1.0f};     ///< RGBA 0..1, multiplied with the texel (straight alpha)
};

/// A clip rectangle in pixels, origin bottom-left; nothing outside it is drawn.
struct OverlayScissor {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const OverlayScissor&, const OverlayScissor&) = default;
};

/// Triangles sharing one texture and one scissor, kept in submission order.
struct OverlayBatch {
    std::shared_ptr<Texture> texture;       ///< null draws with plain white
    std::optional<OverlayScissor> scissor;  ///< none: the whole screen
    std::vector<OverlayVertex> vertices;    ///< three per triangle
};

class Overlay {
public:
    /// Adds triangles (three vertices each; a trailing partial triangle is dropped) drawn
    /// with `texture` inside `scissor`. Consecutive submissions with the same texture and
    /// scissor join one batch. Main thread only.
    static void Submit(const std::shared_ptr<Texture>& texture,
                       std::span<const OverlayVertex> triangles,
                       std::optional<OverlayScissor> scissor = std::nullopt);
    /// The batches of this frame so far, in submission order.
    static const std::vector<OverlayBatch>& Batches();
    /// Forgets this frame's batches (the renderer does this after drawing them).
    static void Clear();
};

}  // namespace sd
