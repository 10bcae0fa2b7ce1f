/*
 * Gathers the frame's 2D triangles into one shared list of batches, which Submit extends,
 * RenderSystem reads while drawing, and Clear empties afterwards.
 */
#include "platform/render/Overlay.h"

#include "platform/core/Assert.h"

namespace sd {
namespace {
std::vector<OverlayBatch>& Batches() {
    static std::vector<OverlayBatch> batches;
    return batches;
}
}  // namespace

void Overlay::Submit(const std::shared_ptr<Texture>& texture,
                     std::span<const OverlayVertex> triangles,
                     std::optional<OverlayScissor> scissor) {
    SD_ASSERT_MAIN_THREAD();
    // Rounds down to whole triangles: 7 vertices give 7 / 3 * 3 = 6.
    std::size_t n = triangles.size() / 3 * 3;
    if (n == 0)
        return;
    auto& b = sd::Batches();
    // Only the last batch may grow; joining an earlier one would change the drawing order.
    if (b.empty() || b.back().texture != texture || b.back().scissor != scissor)
        b.push_back({.texture = texture, .scissor = scissor, .vertices = {}});
    b.back().vertices.insert(b.back().vertices.end(), triangles.begin(),
                             triangles.begin() + static_cast<std::ptrdiff_t>(n));
}

const std::vector<OverlayBatch>& Overlay::Batches() {
    SD_ASSERT_MAIN_THREAD();
    return sd::Batches();
}
void Overlay::Clear() {
    SD_ASSERT_MAIN_THREAD();
    sd::Batches().clear();
}

}  // namespace sd
