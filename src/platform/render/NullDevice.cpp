// The null device of headless runs and tests: it draws nothing but counts what it would
// draw, skins with the reference skinning, and reads back a frame of the clear colour.

#include <algorithm>

#include "platform/core/Assert.h"
#include "platform/render/Skinning.h"
#include "platform/render/detail/RenderDevice.h"

namespace sd::detail {
namespace {

// The device Create picks for headless settings. Everything it reports comes from the frame data
// and the size given at construction.
class NullDevice final : public RenderDevice {
public:
    // A size of at least 1 by 1 keeps ReadPixels from handing back an empty frame when a caller
    // passes 0 or less.
    NullDevice(int w, int h) : width_(std::max(w, 1)), height_(std::max(h, 1)) {}
    bool isNull() const override { return true; }
    void DrawableSize(int& w, int& h) override {
        w = width_;
        h = height_;
    }
    // Adds to `stats` without resetting it, so the caller passes fresh counters, as
    // RenderSystem::DrawFrame does.
    void Draw(const FrameData& frame, RenderStats& stats) override {
        // Kept for ReadPixels. Gather sorts cameras by depth, so this is the lowest one's colour,
        // or opaque black with no camera.
        clear_ = frame.cameras.empty() ? Vec4(0, 0, 0, 1) : frame.cameras.front().clearColor;
        auto count = [&](const DrawItem& it) {
            ++stats.drawCalls;
            stats.triangles += static_cast<int>(
                it.mesh->submeshes()[static_cast<std::size_t>(it.submesh)].indexCount / 3);
        };
        // The same passes as the GL device: the light's shadow map, then every camera.
        if (frame.hasLight && frame.shadows)
            for (const DrawItem& it : frame.items)
                if (it.castShadows && it.material->mode != MaterialMode::AdditiveGlow) {
                    // A shadow draw goes into both the totals and the shadow counters: one caster
                    // seen by two cameras makes three draw calls, one of them a shadow draw.
                    count(it);
                    ++stats.shadowDrawCalls;
                    stats.shadowTriangles += static_cast<int>(
                        it.mesh->submeshes()[static_cast<std::size_t>(it.submesh)].indexCount / 3);
                }
        for (std::size_t c = 0; c < frame.cameras.size(); ++c)
            for (const DrawItem& it : frame.items)
                if (it.SeenBy(c)) {
                    count(it);
                    // Unskinned meshes carry offset -1. The count is per item and camera, so a
                    // skinned mesh with two drawn submeshes in one camera's view adds 2.
                    if (it.skinOffset >= 0)
                        ++stats.skinnedRenderers;
                }
        // One draw call per batch; overlay triangles stay out of the triangle count.
        if (frame.overlay)
            stats.drawCalls += static_cast<int>(frame.overlay->size());
    }
    bool ReadPixels(std::vector<std::uint8_t>& rgba, int& w, int& h) override {
        w = width_;
        h = height_;
        rgba.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
        auto c = [](float v) {
            // Adding 0.5 before the cast rounds to nearest: 0.5 becomes 128, and 1 becomes 255.5,
            // cut to 255.
            return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
        };
        for (std::size_t i = 0; i < rgba.size(); i += 4) {
            rgba[i] = c(clear_.x);
            rgba[i + 1] = c(clear_.y);
            rgba[i + 2] = c(clear_.z);
            rgba[i + 3] = 255;
        }
        return true;
    }
    void Present() override {}
    bool SkinOnDevice(const Mesh& mesh, std::span<const Mat4> skin, const Mat4& unweighted,
                      std::vector<Vec3>& out) override {
        out.resize(mesh.positions().size());
        SkinPositions(mesh.positions(), mesh.boneWeights(), skin, unweighted, out);
        return true;
    }

private:
    int width_, height_;
    Vec4 clear_{0, 0, 0, 1};
};

}  // namespace

std::unique_ptr<RenderDevice> CreateNullDevice(int width, int height) {
    SD_ASSERT_MAIN_THREAD();
    return std::make_unique<NullDevice>(width, height);
}

}  // namespace sd::detail
