/*
 * Collects triangles at two levels: GraphicMesh holds those of one graphic, UiDrawList those of
 * the frame. Both append to their last group when its key matches and open a new one otherwise,
 * which saves groups without changing the draw order.
 */
#include "platform/ui/Graphic.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace sd {

RectTransform* Graphic::rectTransform() const {
    return GetComponent<RectTransform>();
}

UiRect UiRect::Intersect(const UiRect& a, const UiRect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width),
          y1 = std::min(a.y + a.height, b.y + b.height);
    // Without the clamp, spans 0 to 10 and 20 to 25 would give a width of 10 - 20 = -10; they give
    // 0.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

void UiDrawList::Add(const std::shared_ptr<const Bitmap>& bitmap, const std::optional<UiRect>& clip,
                     std::span<const UiVertex> vertices) {
    // Keeps whole triangles only: 7 vertices become 6, so a stray one cannot shift later triangles
    // in the batch.
    std::size_t n = vertices.size() - vertices.size() % 3;
    if (n == 0)
        return;
    if (batches.empty() || batches.back().bitmap != bitmap || batches.back().clip != clip)
        batches.push_back(UiBatch{.bitmap = bitmap, .clip = clip, .vertices = {}});
    auto& v = batches.back().vertices;
    v.insert(v.end(), vertices.begin(), vertices.begin() + static_cast<std::ptrdiff_t>(n));
}

std::size_t UiDrawList::VertexCount() const {
    std::size_t n = 0;
    for (const auto& b : batches) n += b.vertices.size();
    return n;
}

std::vector<UiVertex>& GraphicMesh::PartFor(const std::shared_ptr<const Bitmap>& bitmap) {
    // Only the last part may be joined: a new bitmap after another keeps draw order.
    if (parts.empty() || parts.back().bitmap != bitmap)
        parts.push_back(Part{bitmap, {}});
    return parts.back().vertices;
}

void GraphicMesh::AddQuad(const std::shared_ptr<const Bitmap>& bitmap, Vec2 p0, Vec2 p1, Vec2 uv0,
                          Vec2 uv1, Vec4 color) {
    // An empty or inverted quad returns before PartFor, which would otherwise leave a part without
    // vertices and make empty() false.
    if (p1.x <= p0.x || p1.y <= p0.y)
        return;
    UiVertex a{p0, uv0, color}, b{{p1.x, p0.y}, {uv1.x, uv0.y}, color};
    UiVertex c{p1, uv1, color}, d{{p0.x, p1.y}, {uv0.x, uv1.y}, color};
    auto& v = PartFor(bitmap);
    // Both triangles share the diagonal from a (lower left) to c (upper right) and wind the same
    // way.
    v.insert(v.end(), {a, b, c, a, c, d});
}

void GraphicMesh::AddTriangles(const std::shared_ptr<const Bitmap>& bitmap,
                               std::span<const UiVertex> vertices) {
    if (vertices.size() < 3)
        return;
    auto& v = PartFor(bitmap);
    v.insert(v.end(), vertices.begin(),
             vertices.end() - static_cast<std::ptrdiff_t>(vertices.size() % 3));
}

}  // namespace sd
