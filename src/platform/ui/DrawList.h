#pragma once
/// UiDrawList: what the UI draws this frame, as screen-space triangles grouped by bitmap and
/// clip rectangle, in draw order (later triangles cover earlier ones). The UI system fills it
/// in the render stage and hands it to the renderer's overlay; tests read it directly.
/// Main thread only.

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/math/Math.h"
#include "platform/ui/Bitmap.h"

namespace sd {

/// An axis-aligned rectangle: x, y is the lower-left corner (y up), in the units of its space.
struct UiRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 size() const { return {width, height}; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    /// Edges count as inside.
    bool Contains(Vec2 p) const {
        return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height;
    }
    /// The overlap of two rectangles (zero size when they do not meet).
    static UiRect Intersect(const UiRect& a, const UiRect& b);
    friend bool operator==(const UiRect&, const UiRect&) = default;
};

/// One corner of a UI triangle.
struct UiVertex {
    Vec2 position{0.0f};  ///< pixels, origin bottom-left (canvas units while a graphic builds it)
    Vec2 uv{0.0f};        ///< 0..1 across the bitmap, (0, 0) its top-left texel
    Vec4 color{1.0f};     ///< RGBA 0..1, multiplied with the texel
};

/// Triangles sharing a bitmap and a clip rectangle.
struct UiBatch {
    std::shared_ptr<const Bitmap> bitmap;  ///< null draws plain colour
    std::optional<UiRect> clip;            ///< pixels; none: the whole screen
    std::vector<UiVertex> vertices;        ///< three per triangle
};

struct UiDrawList {
    std::vector<UiBatch> batches;
    /// Appends triangles; joins the last batch when bitmap and clip match.
    void Add(const std::shared_ptr<const Bitmap>& bitmap, const std::optional<UiRect>& clip,
             std::span<const UiVertex> vertices);
    void Clear() { batches.clear(); }
    /// Total number of vertices.
    std::size_t VertexCount() const;
};

/// The triangles of one graphic in its own rect space (canvas units), one part per bitmap.
struct GraphicMesh {
    struct Part {
        std::shared_ptr<const Bitmap> bitmap;
        std::vector<UiVertex> vertices;
    };
    std::vector<Part> parts;
    /// Adds one quad (two triangles) from lower-left p0 to upper-right p1 with UVs uv0 (at p0)
    /// and uv1 (at p1).
    void AddQuad(const std::shared_ptr<const Bitmap>& bitmap, Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1,
                 Vec4 color);
    /// Adds triangles (three vertices each).
    void AddTriangles(const std::shared_ptr<const Bitmap>& bitmap,
                      std::span<const UiVertex> vertices);
    bool empty() const { return parts.empty(); }

private:
    std::vector<UiVertex>& PartFor(const std::shared_ptr<const Bitmap>& bitmap);
};

}  // namespace sd
