#pragma once
// The device behind the render system: what one frame hands it, and its two back ends.
// Render layer only.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/math/Math.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Overlay.h"
#include "platform/render/RenderSystem.h"

namespace sd::detail {

// Culling keeps one bit per camera; cameras past the 64th see every item.
inline constexpr std::size_t kCulledCameras = 64;

struct DrawItem {
    std::shared_ptr<Mesh> mesh;
    int submesh = 0;
    const Material* material = nullptr;
    Mat4 model{1.0f};
    int skinOffset = -1;  // first skin matrix in FrameData::skin, -1: not skinned
    int skinCount = 0;
    bool castShadows = true;  // drawn into this frame's shadow map
    bool receiveShadows = true;
    MeshBounds bounds;                 // world space, bent by its bones when skinned
    std::uint64_t cameraMask = ~0ull;  // bit c: camera c (FrameData::cameras) sees it
    bool SeenBy(std::size_t camera) const {
        return camera >= kCulledCameras || ((cameraMask >> camera) & 1u) != 0;
    }
};

struct CameraView {
    Mat4 view{1.0f};
    Mat4 projection{1.0f};
    Vec3 position{0.0f};
    Vec4 clearColor{0.0f};
    /// Drawn into this texture instead of the screen (borrowed for the frame), or null.
    Texture* target = nullptr;
};

struct FrameData {
    int width = 1;
    int height = 1;
    std::vector<CameraView> cameras;
    std::vector<DrawItem> items;
    std::vector<Mat4> skin;
    bool hasLight = false;
    Vec3 lightDirection{0.0f, -1.0f, 0.0f};  // where the light travels
    Vec3 lightColor{1.0f};
    Vec3 ambient{0.3f};
    bool shadows = false;
    float shadowStrength = 0.8f;
    Mat4 lightViewProjection{1.0f};
    const std::vector<OverlayBatch>* overlay = nullptr;
    // Empties the lists but keeps their capacity, so a reused FrameData need not allocate again.
    // Size, light values, shadow strength and the light matrix keep their old contents and must be
    // set again if they change.
    void Clear() {
        cameras.clear();
        items.clear();
        skin.clear();
        hasLight = shadows = false;
        overlay = nullptr;
    }
};

class RenderDevice {
public:
    virtual ~RenderDevice() = default;
    virtual bool isNull() const = 0;
    // Drawable size in pixels.
    virtual void DrawableSize(int& width, int& height) = 0;
    virtual void Draw(const FrameData& frame, RenderStats& stats) = 0;
    virtual bool ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) = 0;
    virtual void Present() = 0;
    virtual bool SkinOnDevice(const Mesh& mesh, std::span<const Mat4> skin, const Mat4& unweighted,
                              std::vector<Vec3>& out) = 0;
};

std::unique_ptr<RenderDevice> CreateNullDevice(int width, int height);
Result<std::unique_ptr<RenderDevice>> CreateGlDevice(const RenderSettings& settings);

}  // namespace sd::detail
